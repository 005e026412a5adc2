// The creation steps every workspace operation shares, over the notes seam. Creation never
// overwrites: folders are ensured, templates go only where a file is missing or blank, and new
// files are written with the file service's create-new option.
import { noNotesFolderText } from '../errors';
import { ensureVaultLayout } from '../layout';
import { vaultRoot } from '../location';
import { joinPath } from '../paths';
import { notesPlatform, type NotesDirEntry, type NotesFs } from '../platform';
import { checkSafePath, WorkspaceError } from './naming';

/** Where one operation works: the file service, the notes folder, and what it made or left. */
export interface Folder {
  fs: NotesFs;
  root: string;
  created: string[];
  skipped: string[];
}

/** The notes folder for an operation that only reads or locates. */
export async function readingFolder(): Promise<Folder> {
  const { fs } = notesPlatform();
  const root = await vaultRoot();
  if (root === null) throw new WorkspaceError(noNotesFolderText);
  return { fs, root, created: [], skipped: [] };
}

/** The notes folder for an operation that creates files; it is set up when there is none. */
export async function creatingFolder(): Promise<Folder> {
  const { fs } = notesPlatform();
  const root = (await vaultRoot()) ?? (await ensureVaultLayout()).root;
  return { fs, root, created: [], skipped: [] };
}

export const abs = (f: Folder, rel: string): string => joinPath(f.root, checkSafePath(rel));

/** The notes folder joined with a safe relative path. */
export async function absoluteVaultPath(rel: string): Promise<string> {
  return abs(await readingFolder(), rel);
}

async function statOrNull(f: Folder, rel: string) {
  try {
    return await f.fs.stat(abs(f, rel));
  } catch {
    return null;
  }
}

export async function isFolder(f: Folder, rel: string): Promise<boolean> {
  return (await statOrNull(f, rel))?.isDirectory === true;
}

export async function pathExists(f: Folder, rel: string): Promise<boolean> {
  return f.fs.exists(abs(f, rel));
}

export async function ensureFolder(f: Folder, rel: string): Promise<void> {
  const path = abs(f, rel);
  if (await f.fs.exists(path)) {
    if ((await statOrNull(f, rel))?.isDirectory !== true) {
      throw new WorkspaceError('A file is already at ' + rel);
    }
    return;
  }
  await f.fs.mkdir(path, { recursive: true });
  f.created.push(rel);
}

/** A missing or unreadable file reads as the empty text. */
export async function readText(f: Folder, rel: string): Promise<string> {
  try {
    const path = abs(f, rel);
    return (await f.fs.exists(path)) ? await f.fs.readTextFile(path) : '';
  } catch (e) {
    if (e instanceof WorkspaceError) throw e;
    return '';
  }
}

export async function writeUnlessContent(f: Folder, rel: string, text: string): Promise<void> {
  const path = abs(f, rel);
  if (await f.fs.exists(path)) {
    if ((await statOrNull(f, rel))?.isDirectory) throw new WorkspaceError('A folder is already at ' + rel);
    if ((await readText(f, rel)).trim() !== '') {
      f.skipped.push(rel);
      return;
    }
  }
  await f.fs.writeTextFile(path, text);
  f.created.push(rel);
}

/** Writes a file that must not exist yet; the create-new write keeps a racing writer's file. */
export async function writeNew(f: Folder, rel: string, text: string): Promise<void> {
  const path = abs(f, rel);
  if (await f.fs.exists(path)) throw new WorkspaceError(rel + ' already exists');
  await f.fs.writeFile(path, new TextEncoder().encode(text), { createNew: true });
}

/** A folder's entries; a folder that cannot be read lists nothing. */
export async function listDir(f: Folder, rel: string): Promise<NotesDirEntry[]> {
  try {
    return await f.fs.readDir(abs(f, rel));
  } catch (e) {
    if (e instanceof WorkspaceError) throw e;
    return [];
  }
}

export async function mtimeMs(f: Folder, rel: string): Promise<number | null> {
  const s = await statOrNull(f, rel);
  return s?.mtime ? s.mtime.getTime() : null;
}

export interface ListedFile {
  path: string;
  rel: string;
  name: string;
  size: number;
  mtime: number | null;
}

const listDepth = 6;
const listCap = 2000;
const byName = (a: NotesDirEntry, b: NotesDirEntry) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
const topSkips = new Set(['versions', '_assignment.md', '_workspace.json']);

/**
 * The files under a folder, depth first, each folder's entries by name: hidden and part files,
 * links and extraction caches are left out, and so are a workspace's own bookkeeping entries.
 */
export async function listFilesUnder(
  f: Folder,
  dir: string,
  options: { keep?: (name: string) => boolean; workspace?: boolean } = {},
): Promise<ListedFile[]> {
  const keep = options.keep ?? (() => true);
  const out: ListedFile[] = [];
  let seen = 0;
  const walk = async (rel: string, depth: number): Promise<void> => {
    for (const e of (await listDir(f, rel)).sort(byName)) {
      if (seen >= listCap) return;
      seen++;
      const { name } = e;
      if (name === '' || name.startsWith('.') || name.endsWith('.part') || e.isSymlink) continue;
      if (name === '_extracted' || name === '_converted') continue;
      if (options.workspace && depth === 0 && topSkips.has(name)) continue;
      const child = `${rel}/${name}`;
      if (e.isDirectory) {
        if (depth < listDepth) await walk(child, depth + 1);
        continue;
      }
      if (!e.isFile || !keep(name)) continue;
      const s = await statOrNull(f, child);
      out.push({
        path: child,
        rel: child.slice(dir.length + 1),
        name,
        size: s?.size ?? 0,
        mtime: s?.mtime ? s.mtime.getTime() : null,
      });
    }
  };
  await walk(dir, 0);
  return out;
}
