import { VaultError } from './errors';
import { requireVaultRoot, vaultRoot } from './location';
import { checkNotePath, dirname, extensionOf, joinPath, numberedPath, type PathKind } from './paths';
import { notesPlatform, type NotesFs } from './platform';
import { invalidateNotesIndex } from './stale';

interface Target {
  fs: NotesFs;
  root: string;
  rel: string;
  abs: string;
}

async function target(path: string, kind: PathKind): Promise<Target> {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  const rel = checkNotePath(path, kind);
  return { fs, root, rel, abs: joinPath(root, rel) };
}

/** The absolute path for a read, or null when there is no notes folder. */
async function readTarget(path: string, kind: PathKind): Promise<Target | null> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) return null;
  const rel = checkNotePath(path, kind);
  return { fs, root, rel, abs: joinPath(root, rel) };
}

async function ensureParent(fs: NotesFs, abs: string): Promise<void> {
  const parent = dirname(abs);
  if (parent && !(await fs.exists(parent))) await fs.mkdir(parent, { recursive: true });
}

export async function writeNote(path: string, text: string): Promise<{ path: string }> {
  const { fs, rel, abs } = await target(path, 'markdown');
  await ensureParent(fs, abs);
  await fs.writeTextFile(abs, text);
  invalidateNotesIndex();
  return { path: rel };
}

// Atomic writes to one note share one hidden part file, so they take turns in the order they were
// asked for: two overlapping saves would otherwise rename each other's half-finished part file and
// the older text could win. The turn is taken before anything is awaited, and by the path in lower
// case, since a case-insensitive disk holds "Chat.md" and "chat.md" as one file.
const atomicQueues = new Map<string, Promise<unknown>>();

function inTurn<T>(key: string, work: () => Promise<T>): Promise<T> {
  const run = (atomicQueues.get(key) ?? Promise.resolve()).then(work, work);
  const tail = run.catch(() => undefined);
  atomicQueues.set(key, tail);
  void tail.then(() => {
    if (atomicQueues.get(key) === tail) atomicQueues.delete(key);
  });
  return run;
}

function turnKey(path: string): string {
  try {
    return checkNotePath(path, 'markdown').toLowerCase();
  } catch {
    return '';
  }
}

/**
 * Writes a whole note so no reader sees half of it: the shell's file-system plugin writes every
 * whole file through a hidden sibling of its own and a rename. (A hidden sibling written from here
 * would be refused: the page's file scope keeps names beginning with a dot out of reach.)
 */
export function writeNoteAtomic(path: string, text: string): Promise<{ path: string }> {
  return inTurn(turnKey(path), () => writeNote(path, text));
}

export async function deleteNote(path: string): Promise<void> {
  const { fs, abs } = await target(path, 'markdown');
  if (!(await fs.exists(abs))) return;
  await fs.remove(abs);
  invalidateNotesIndex();
}

export async function noteExists(path: string): Promise<boolean> {
  const t = await readTarget(path, 'markdown');
  return t !== null && (await t.fs.exists(t.abs));
}

export async function vaultFileExists(path: string): Promise<boolean> {
  const t = await readTarget(path, 'import');
  return t !== null && (await t.fs.exists(t.abs));
}

export async function writeVaultBytes(path: string, bytes: Uint8Array): Promise<{ path: string }> {
  const { fs, rel, abs } = await target(path, 'import');
  await ensureParent(fs, abs);
  await fs.writeFile(abs, bytes);
  invalidateNotesIndex();
  return { path: rel };
}

export async function readVaultBytes(path: string): Promise<Uint8Array | null> {
  const t = await readTarget(path, 'import');
  if (t === null) return null;
  try {
    return await t.fs.readFile(t.abs);
  } catch {
    return null;
  }
}

const maxNumbered = 999;

/** The path itself when free, else the first free "<stem> <n>.<ext>" for n from 2 to 999. */
export async function freeVaultPath(fs: NotesFs, root: string, rel: string): Promise<string> {
  if (!(await fs.exists(joinPath(root, rel)))) return rel;
  for (let n = 2; n <= maxNumbered; n++) {
    const candidate = numberedPath(rel, n);
    if (!(await fs.exists(joinPath(root, candidate)))) return candidate;
  }
  throw new VaultError(`There are already ${maxNumbered} files with that name in that folder`);
}

export async function moveVaultFile(from: string, to: string): Promise<{ path: string }> {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  const source = checkNotePath(from, 'import');
  const wanted = checkNotePath(to, 'import');
  if (extensionOf(source) !== extensionOf(wanted)) {
    throw new VaultError('A move cannot change what kind of file it is');
  }
  if (!(await fs.exists(joinPath(root, source)))) {
    throw new VaultError("That note isn't in your notes folder any more");
  }
  const destination = await freeVaultPath(fs, root, wanted);
  const abs = joinPath(root, destination);
  await ensureParent(fs, abs);
  await fs.rename(joinPath(root, source), abs);
  invalidateNotesIndex();
  return { path: destination };
}

const ownFolder = '_lumora';
const ownName = /^[a-z0-9][a-z0-9-]*\.json$/;

function checkOwnName(name: string): string {
  if (typeof name !== 'string' || !ownName.test(name))
    throw new VaultError("That is not one of Lumora's own files");
  return name;
}

/** One of the app's own JSON files in `_lumora`, or null when there is none to read. */
export async function readOwnJson(name: string): Promise<string | null> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) return null;
  const abs = joinPath(joinPath(root, ownFolder), checkOwnName(name));
  try {
    return (await fs.exists(abs)) ? await fs.readTextFile(abs) : null;
  } catch {
    return null;
  }
}

export async function writeOwnJson(name: string, text: string): Promise<void> {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  const folder = joinPath(root, ownFolder);
  const abs = joinPath(folder, checkOwnName(name));
  if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
  await fs.writeTextFile(abs, text);
  invalidateNotesIndex();
}
