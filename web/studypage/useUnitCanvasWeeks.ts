// A unit's learning-platform weeks for the Study page: loaded again when the unit changes or a
// sync finishes; a failed load is only shown, nothing else changes.
import { useEffect, useState } from 'react';
import { unitModuleTree, type ModuleTree } from '../study/materials/materials';
import { weekSlots, type WeekSlot } from '../study/materials/weekSlots';

export type CanvasWeeks =
  | { state: 'off' | 'loading' | 'error'; tree: null; rows: WeekSlot[]; files: number }
  | { state: 'ready'; tree: ModuleTree; rows: WeekSlot[]; files: number };

const empty = (state: 'off' | 'loading' | 'error'): CanvasWeeks => ({
  state,
  tree: null,
  rows: weekSlots(null),
  files: 0,
});

export function useUnitCanvasWeeks(
  unit: string,
  connected: boolean,
  syncedAt: Date | null,
  read: (unit: string) => Promise<ModuleTree> = (u) => unitModuleTree(u),
): CanvasWeeks {
  const [result, setResult] = useState<{ key: string; value: CanvasWeeks } | null>(null);
  const key = `${unit}|${syncedAt?.getTime() ?? ''}`;
  useEffect(() => {
    if (!connected) return;
    let gone = false;
    read(unit).then(
      (tree) => {
        const rows = weekSlots(tree);
        if (!gone)
          setResult({
            key,
            value: { state: 'ready', tree, rows, files: tree.fileItemCount },
          });
      },
      () => {
        if (!gone) setResult({ key, value: empty('error') });
      },
    );
    return () => {
      gone = true;
    };
    // `key` holds the unit; `read` is the same reader for the same unit.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, connected]);
  if (!connected) return empty('off');
  return result?.key === key ? result.value : empty('loading');
}
