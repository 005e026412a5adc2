// The student's own files in a workspace: listing them, adding one, and watching for changes.
import { fileKindOf, type FileKind } from '../classify';
import { invalidateNotesIndex } from '../stale';
import { abs, ensureFolder, listDir, listFilesUnder, readingFolder } from './files';
import { locateWorkspace, type WorkspaceRef } from './locate';
import { MAX_ADD_BYTES, sanitiseSegment, WORKSPACE_STATE, WorkspaceError } from './naming';

export interface WorkspaceFile {
  path: string;
  rel: string;
  name: string;
  kind: FileKind;
  size: number;
  mtime: number | null;
}

export async function listWorkspaceFiles(ref: WorkspaceRef): Promise<WorkspaceFile[]> {
  const ws = await locateWorkspace(ref);
  const files = await listFilesUnder(ws, ws.dir, { workspace: true });
  return files.map((f) => ({ ...f, kind: fileKindOf(f.name) }));
}

/** The files under any folder of the notes folder, listed as a workspace's are. */
export async function listFolderFiles(dir: string): Promise<WorkspaceFile[]> {
  const files = await listFilesUnder(await readingFolder(), dir.replace(/\/+$/, ''));
  return files.map((f) => ({ ...f, kind: fileKindOf(f.name) }));
}

/** The stem and the lower-case extension an added file is stored under. */
export function addedFileName(given: string): { stem: string; ext: string } {
  const last =
    String(given ?? '')
      .split(/[/\\]/)
      .pop() ?? '';
  const dot = last.lastIndexOf('.');
  const tail = dot > 0 ? last.slice(dot + 1) : '';
  const ext = /^[A-Za-z0-9]{1,10}$/.test(tail) ? tail.toLowerCase() : '';
  const rest = ext ? last.slice(0, dot) : last;
  const room = ext ? 80 - ext.length - 4 : 80 - 3;
  const stem = Array.from(sanitiseSegment(rest, 'file'))
    .slice(0, room)
    .join('')
    .replace(/[.\s]+$/, '');
  return { stem: stem || 'file', ext };
}

/**
 * Adds a file under "files" with the next free name. A name counts as taken when the folder holds
 * it in any case: on a case-sensitive disk "Report.pdf" beside "report.pdf" would otherwise be two
 * files that a synced copy on a case-insensitive disk could not keep apart.
 */
export async function addFileToWorkspace(
  ref: WorkspaceRef,
  fileName: string,
  bytes: Uint8Array | null | undefined,
): Promise<{ path: string; name: string }> {
  if (!bytes) throw new WorkspaceError('Nothing to add');
  if (bytes.byteLength > MAX_ADD_BYTES) throw new WorkspaceError('That file is larger than 200 MB');
  const ws = await locateWorkspace(ref);
  const dir = `${ws.dir}/files`;
  await ensureFolder(ws, dir);
  const { stem, ext } = addedFileName(fileName);
  for (let attempt = 1; attempt <= 100; attempt++) {
    const name = (attempt === 1 ? stem : `${stem}-${attempt}`) + (ext ? `.${ext}` : '');
    const taken = new Set((await listDir(ws, dir)).map((e) => e.name.toLowerCase()));
    const path = `${dir}/${name}`;
    if (taken.has(name.toLowerCase()) || (await ws.fs.exists(abs(ws, path)))) continue;
    try {
      await ws.fs.writeFile(abs(ws, path), bytes, { createNew: true });
    } catch (e) {
      // Another writer took the name first: move on to the next one.
      if (await ws.fs.exists(abs(ws, path))) continue;
      throw e;
    }
    invalidateNotesIndex();
    return { path, name };
  }
  throw new WorkspaceError('Too many files with that name');
}

/** True unless every changed path is one of the workspace's own bookkeeping files. */
export function workspaceChangeMatters(workspaceAbs: string, paths: readonly string[]): boolean {
  if (paths.length === 0) return true;
  const base = workspaceAbs.replace(/\/+$/, '') + '/';
  return paths.some((p) => {
    const rel = p.startsWith(base) ? p.slice(base.length) : p;
    const own =
      rel.split('/').some((s) => s === '_extracted' || s === '_converted') ||
      rel === WORKSPACE_STATE ||
      rel.endsWith('.part');
    return !own;
  });
}

/** Calls back, debounced, when something the student would care about changes in the workspace. */
export async function watchWorkspace(
  ref: WorkspaceRef,
  callback: () => void,
  delay = 400,
): Promise<() => void> {
  const ws = await locateWorkspace(ref);
  const root = abs(ws, ws.dir);
  return ws.fs.watch(
    root,
    (event) => {
      if (workspaceChangeMatters(root, event.paths)) callback();
    },
    { recursive: true, delayMs: delay },
  );
}
