// Reads and writes by relative path that the note operations do not cover: listing a
// folder, the app's JSON files kept beside the notes, and files that must never overwrite another.
import { requireVaultRoot, vaultRoot } from './location';
import { checkNotePath, dirname, joinPath } from './paths';
import { notesPlatform, type NotesDirEntry } from './platform';
import { invalidateNotesIndex } from './stale';

/** A path of a file the notes folder may hold: a note, an importable file or one of the app's JSON files. */
function checkFilePath(path: string): string {
  const rel = checkNotePath(path, 'folder');
  return rel.toLowerCase().endsWith('.json') ? rel : checkNotePath(rel, 'import');
}

async function writable(path: string, check: (p: string) => string) {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  const rel = check(path);
  return { fs, rel, abs: joinPath(root, rel) };
}

/** The entries of a folder of the notes folder; none when it or the notes folder is missing. */
export async function listVaultFolder(folder: string): Promise<NotesDirEntry[]> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) return [];
  const abs = joinPath(root, checkNotePath(folder, 'folder'));
  if (!(await fs.exists(abs))) return [];
  return fs.readDir(abs);
}

export async function vaultFolderExists(folder: string): Promise<boolean> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) return false;
  try {
    return (await fs.stat(joinPath(root, checkNotePath(folder, 'folder')))).isDirectory;
  } catch {
    return false;
  }
}

export async function makeVaultFolder(folder: string): Promise<void> {
  const { fs, abs } = await writable(folder, (p) => checkNotePath(p, 'folder'));
  if (!(await fs.exists(abs))) {
    await fs.mkdir(abs, { recursive: true });
    invalidateNotesIndex();
  }
}

/** A file's text, or null when there is no notes folder or no such file. */
export async function readVaultText(path: string): Promise<string | null> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) return null;
  const abs = joinPath(root, checkFilePath(path));
  if (!(await fs.exists(abs))) return null;
  return fs.readTextFile(abs);
}

/** Writes a whole file (a note, a text file or one of the app's JSON files), making its folders. */
export async function writeVaultText(path: string, text: string): Promise<{ path: string }> {
  const { fs, rel, abs } = await writable(path, checkFilePath);
  const parent = dirname(abs);
  if (parent && !(await fs.exists(parent))) await fs.mkdir(parent, { recursive: true });
  await fs.writeTextFile(abs, text);
  invalidateNotesIndex();
  return { path: rel };
}

/**
 * Creates a file only where none is: false when the name is taken, even by a writer that took it
 * a moment ago, so a caller can try the next name without ever overwriting.
 */
export async function createVaultFile(path: string, data: string | Uint8Array): Promise<boolean> {
  const { fs, abs } = await writable(path, checkFilePath);
  const parent = dirname(abs);
  if (parent && !(await fs.exists(parent))) await fs.mkdir(parent, { recursive: true });
  if (await fs.exists(abs)) return false;
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  try {
    await fs.writeFile(abs, bytes, { createNew: true });
  } catch (e) {
    if (await fs.exists(abs)) return false;
    throw e;
  }
  invalidateNotesIndex();
  return true;
}

/** Removes a file when it is there. */
export async function removeVaultFile(path: string): Promise<void> {
  const { fs, abs } = await writable(path, checkFilePath);
  if (!(await fs.exists(abs))) return;
  await fs.remove(abs);
  invalidateNotesIndex();
}
