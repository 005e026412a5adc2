// Vessa's own files, and new files that never take another file's name.
import {
  createVaultFile,
  makeVaultFolder,
  readVaultText,
  removeVaultFile,
  writeVaultText,
} from '../../notes';
import { MemoryError, projectsDesktopText } from '../memory/errors';
import { safeName } from './text';
import { validFolder } from './transcript';
import { requireNotes } from './vault';

export class OwnFileError extends MemoryError {
  constructor(message: string) {
    super(message);
    this.name = 'OwnFileError';
  }
}

const ownFile = /(?:^|\/)Vessa\/(?:projects\.json|memory\.md|Artifacts\/[a-z0-9-]{1,120}\.json)$/;
const ownArtifact = /(?:^|\/)Vessa\/Artifacts\/[a-z0-9-]{1,120}\.json$/;

function checkOwn(path: string, pattern: RegExp, refusal: string): string {
  const p = validFolder(path);
  if (p === null || !pattern.test(p)) throw new OwnFileError(refusal);
  return p;
}

const ready = () => requireNotes(projectsDesktopText, OwnFileError);

/** The text of one of Vessa's own files, or null when it does not exist. */
export async function readOwnFile(path: string): Promise<string | null> {
  await ready();
  return readVaultText(checkOwn(path, ownFile, 'Vessa only rewrites its own files'));
}

/** Rewrites one of Vessa's own files whole: its project list, a project memory, an artifact file. */
export async function writeOwnFile(path: string, text: string): Promise<void> {
  await ready();
  await writeVaultText(checkOwn(path, ownFile, 'Vessa only rewrites its own files'), text);
}

export async function removeOwnFile(path: string): Promise<void> {
  await ready();
  await removeVaultFile(checkOwn(path, ownArtifact, "Vessa only removes a deleted chat's own artifacts"));
}

const maxUniqueTries = 200;

/**
 * Writes content under the name, else under "name (2)", "name (3)" …, each try creating the file
 * only where none is, so a name another writer took meanwhile is simply passed over.
 */
export async function writeUniqueFile(
  folder: string,
  name: string,
  content: string | Uint8Array,
): Promise<{ path: string; name: string }> {
  await ready();
  const dir = validFolder(folder);
  if (dir === null) throw new OwnFileError('That folder is not inside your notes folder');
  const m = /^(.*?)\.([A-Za-z0-9]{1,10})$/.exec(name);
  const stem = safeName(m ? m[1] : name, 'file');
  const ext = m ? '.' + m[2].toLowerCase() : '';
  await makeVaultFolder(dir);
  for (let n = 1; n <= maxUniqueTries; n++) {
    const candidate = n === 1 ? stem + ext : `${stem} (${n})${ext}`;
    const path = `${dir}/${candidate}`;
    if (await createVaultFile(path, content)) return { path, name: candidate };
  }
  throw new OwnFileError('Too many files with that name already');
}
