// The line under a class on Today: whether the week's slides (a lecture) or questions (a
// tutorial) are in, and whether its notes are started.
import { useEffect, useState } from 'react';
import type { SessionStream } from '../shell/paths';
import { readMaterialsCache, unitModuleTree, type ModuleTree } from '../study/materials/materials';
import { isFileItem } from '../study/materials/weekSlots';

/** `here`: downloaded; `canvas`: on the platform only; `none`: the week has none. */
export type WeekSlidesState = 'here' | 'canvas' | 'none';

export function weekStatusLine({
  week,
  stream,
  slides,
  notesStarted,
}: {
  week: number;
  stream: SessionStream;
  slides: WeekSlidesState | null;
  notesStarted: boolean;
}): string {
  const noun = stream === 'lecture' ? 'slides' : 'questions';
  const notes = notesStarted ? 'notes started' : 'no notes yet';
  if (slides === null) return `Week ${week}: ${notes}`;
  const phrase =
    slides === 'here'
      ? `Week ${week} ${noun} ready`
      : slides === 'canvas'
        ? `Week ${week} ${noun} on Canvas only`
        : `No Week ${week} ${noun} on Canvas yet`;
  return `${phrase}, ${notes}`;
}

/** By file id, so a file downloaded under another week's folder still counts as here. */
export function weekSlidesState(
  tree: Pick<ModuleTree, 'modules'>,
  stream: SessionStream,
  week: number,
  downloaded: ReadonlySet<string>,
): WeekSlidesState | null {
  if (tree.modules.length === 0) return null;
  const kind = stream === 'lecture' ? 'Lectures' : 'Tutorials';
  const ids = tree.modules
    .filter((m) => m.week === week)
    .flatMap((m) => m.items.filter((i) => isFileItem(i) && i.kind === kind).flatMap((i) => i.fileIds));
  if (ids.length === 0) return 'none';
  return ids.some((id) => downloaded.has(id)) ? 'here' : 'canvas';
}

async function readSlidesState(unit: string, stream: SessionStream, week: number) {
  const tree = await unitModuleTree(unit);
  const index = await readMaterialsCache();
  const downloaded = new Set(
    Object.values(index.files)
      .filter((e) => e.unit === tree.unitCode)
      .map((e) => e.fileId),
  );
  return weekSlidesState(tree, stream, week, downloaded);
}

/** The week's slides state, or null while it loads, when it fails or without platform modules. */
export function useWeekSlidesState(
  unit: string,
  stream: SessionStream,
  week: number,
  enabled: boolean,
  read: typeof readSlidesState = readSlidesState,
): WeekSlidesState | null {
  const key = `${unit}|${stream}|${week}`;
  const [answer, setAnswer] = useState<{ key: string; state: WeekSlidesState | null } | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let gone = false;
    read(unit, stream, week).then(
      (state) => !gone && setAnswer({ key, state }),
      () => !gone && setAnswer({ key, state: null }),
    );
    return () => {
      gone = true;
    };
    // `key` names the unit, stream and week; `read` is the same reader.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, enabled]);
  return enabled && answer?.key === key ? answer.state : null;
}
