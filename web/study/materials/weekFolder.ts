// A learning-platform file saved beside the student's notes of its week: into the unit's
// Lectures or Tutorials folder, under the week's own folder when the week is known.
import { downloadCanvasFile, treeFileEntries, unitModuleTree } from './materials';

const weekFolder = (week: number) => `Week ${String(week).padStart(2, '0')}`;

/**
 * Downloads the file into the week folder (a copy already there with the same size is reused) and
 * answers its path in the notes folder. Without a week the module tree is asked for the file's.
 */
export async function saveMaterialToWeek(
  fileId: string,
  unit: string,
  kind: 'lecture' | 'tutorial',
  week?: number | null,
): Promise<string> {
  let at = week ?? null;
  if (at === null) {
    const entry = treeFileEntries(await unitModuleTree(unit)).find((e) => e.fileId === fileId);
    at = entry?.week ?? null;
  }
  const result = await downloadCanvasFile(fileId, unit, kind === 'tutorial' ? 'Tutorials' : 'Lectures', {
    ...(at !== null ? { subdir: weekFolder(at) } : {}),
  });
  return result.relativePath;
}
