// Finding an assignment workspace from its path or from its unit and folder name.
import { isFolder, readingFolder, type Folder } from './files';
import { ASSIGNMENTS_DIR, sanitiseSegment, unitFolder, WorkspaceError } from './naming';

/** A workspace as the notes-folder path "<unit>/Assignments/<folder>", or its unit and folder. */
export type WorkspaceRef = string | { unit: string; name: string };

export interface Located extends Folder {
  unit: string;
  name: string;
  /** The workspace folder relative to the notes folder. */
  dir: string;
}

export function workspaceDir(unit: string, name: string): string {
  return `${unit}/${ASSIGNMENTS_DIR}/${name}`;
}

export async function locateWorkspace(ref: WorkspaceRef): Promise<Located> {
  let unitPart: unknown;
  let namePart: unknown;
  if (typeof ref === 'string') {
    const parts = ref.split('/').filter(Boolean);
    if (parts.length !== 3 || parts[1] !== ASSIGNMENTS_DIR) {
      throw new WorkspaceError("That isn't an assignment workspace path");
    }
    [unitPart, , namePart] = parts;
  } else {
    unitPart = ref?.unit;
    namePart = ref?.name;
  }
  const f = await readingFolder();
  const unit = unitFolder(unitPart);
  const name = sanitiseSegment(namePart, '');
  if (name === '') throw new WorkspaceError('Unknown assignment workspace');
  const dir = workspaceDir(unit, name);
  if (!(await isFolder(f, dir)))
    throw new WorkspaceError("That assignment workspace isn't in your notes folder");
  return { ...f, unit, name, dir };
}
