// What a unit's pages read: its course materials from the learning platform and its notes from
// the notes folder, each as one load with its own loading, error and retry.
import { useCallback, useEffect, useRef, useState } from 'react';
import { noNotesFolderText, notesIndex, vaultRoot } from '../notes';
import {
  pendingCanvasFiles,
  readMaterialsCache,
  unitModuleTree,
  type FileEntry,
  type ModuleTree,
} from '../study/materials/materials';
import type { CardsSlots } from '../shell/contracts/cards';
import { unitNotesOf, type UnitNote } from './unitRules';
import { messageOf } from '../lib/errorText';

export type Load<T> =
  { phase: 'loading' } | { phase: 'ready'; value: T } | { phase: 'error'; message: string };

/**
 * Runs `read` when enabled and again on retry; a read that finishes after a newer one is dropped.
 * A new `refresh` value reads again quietly: what is shown stays until the new answer arrives, a
 * failed quiet read leaves it as it was, and a read already under way is not given up, so changes
 * arriving faster than reads finish still let each answer show.
 */
export function useLoad<T>(
  read: (force: boolean) => Promise<T>,
  key: string,
  enabled = true,
  refresh: unknown = null,
): { load: Load<T>; retry: () => void } {
  const [attempt, setAttempt] = useState(0);
  const [load, setLoad] = useState<Load<T>>({ phase: 'loading' });
  // Reads are numbered. An answer shows unless a later read has shown, or the key or the attempt
  // changed after it began (`floor`).
  const reads = useRef({ started: 0, floor: 0, shown: 0 });
  const begin = (force: boolean, quiet: boolean) => {
    const r = reads.current;
    const id = ++r.started;
    if (!quiet) {
      r.floor = id;
      setLoad({ phase: 'loading' });
    }
    const show = (next: Load<T>) => {
      if (id < r.floor || id <= r.shown) return;
      r.shown = id;
      setLoad(next);
    };
    read(force).then(
      (value) => show({ phase: 'ready', value }),
      (e) => {
        if (!quiet) show({ phase: 'error', message: messageOf(e) });
      },
    );
  };
  useEffect(() => {
    if (enabled) begin(attempt > 0, false);
    // `read` is keyed by `key`: a new closure for the same key reads the same thing.
  }, [key, attempt, enabled]); // eslint-disable-line react-hooks/exhaustive-deps
  const seen = useRef(refresh);
  useEffect(() => {
    if (Object.is(seen.current, refresh)) return;
    seen.current = refresh;
    if (enabled) begin(false, true);
  }, [refresh]); // eslint-disable-line react-hooks/exhaustive-deps
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { load, retry };
}

export interface UnitMaterials {
  tree: ModuleTree;
  /** Files of the unit never downloaded. */
  newFiles: FileEntry[];
  /** File id to its path relative to the notes folder, for the unit's downloads. */
  downloaded: Map<string, string>;
}

export async function readUnitMaterials(code: string, force = false): Promise<UnitMaterials> {
  const tree = await unitModuleTree(code, { force });
  const newFiles = await pendingCanvasFiles(code, { tree });
  const downloaded = new Map<string, string>();
  // Without a notes folder nothing has been downloaded yet.
  if ((await vaultRoot()) !== null) {
    const index = await readMaterialsCache();
    for (const e of Object.values(index.files))
      if (e.unit === tree.unitCode && !e.path.startsWith('/')) downloaded.set(e.fileId, e.path);
  }
  return { tree, newFiles, downloaded };
}

export type UnitNotes = { folder: false } | { folder: true; notes: readonly UnitNote[] };

// A unit's notes of one index, worked out once: each of a unit's pages asks again at every visit,
// and an index is reused until a note changes. Shared, so never changed by a reader.
const heldUnitNotes = new WeakMap<object, Map<string, readonly UnitNote[]>>();

function unitNotesOfIndex(index: Awaited<ReturnType<typeof notesIndex>>, code: string) {
  let units = heldUnitNotes.get(index);
  if (!units) heldUnitNotes.set(index, (units = new Map()));
  let notes = units.get(code);
  if (!notes) units.set(code, (notes = unitNotesOf(index.notes.values(), code)));
  return notes;
}

export async function readUnitNotes(code: string, force = false): Promise<UnitNotes> {
  if ((await vaultRoot()) === null) return { folder: false };
  try {
    const index = await notesIndex({ force });
    return { folder: true, notes: unitNotesOfIndex(index, code) };
  } catch (e) {
    // The folder can vanish between the two reads.
    if (messageOf(e) === noNotesFolderText) return { folder: false };
    throw e;
  }
}

export async function readWeeksWithCards(
  weeksWithCards: CardsSlots['weeksWithCards'],
  code: string,
): Promise<ReadonlySet<number>> {
  return weeksWithCards ? weeksWithCards(code) : new Set();
}
