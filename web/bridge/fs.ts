// The page's side of the shell's file-system plugin. Every path is checked against the
// file-system scope; a refused path rejects with "forbidden path: <path>".
import { Channel, invoke } from './ipc';

/** The folder a relative path is taken from. */
export type BaseDirectory = 'AppData' | 'AppConfig' | 'Document' | 'Home';

export interface PathOptions {
  baseDir?: BaseDirectory;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
  mode: number;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface WriteFileOptions extends PathOptions {
  /** Adds to the end instead of replacing the file. */
  append?: boolean;
  /** Creates the file when it is missing (the default). */
  create?: boolean;
  /** Fails when the file already exists. */
  createNew?: boolean;
}

export interface OpenOptions extends PathOptions {
  read?: boolean;
  write?: boolean;
  append?: boolean;
  truncate?: boolean;
  create?: boolean;
  createNew?: boolean;
}

export interface WatchOptions extends PathOptions {
  recursive?: boolean;
  /** Changes within this many milliseconds arrive as one batch; 0 sends each at once. */
  delayMs?: number;
}

export type ChangeKind = 'create' | 'modify' | 'remove' | 'rename';
/** One change; a rename lists the old path, then the new one. */
export interface WatchEvent {
  kind: ChangeKind;
  paths: string[];
}

export type UnwatchFn = () => Promise<void>;

interface RawInfo extends Omit<FileInfo, 'mtime' | 'atime' | 'birthtime'> {
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

function toDate(ms: number | null): Date | null {
  return ms === null ? null : new Date(ms);
}

function fileInfo(raw: RawInfo): FileInfo {
  return {
    ...raw,
    mtime: toDate(raw.mtime),
    atime: toDate(raw.atime),
    birthtime: toDate(raw.birthtime),
  };
}

export function exists(path: string, options: PathOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:fs|exists', { path, options });
}

export async function stat(path: string, options: PathOptions = {}): Promise<FileInfo> {
  return fileInfo(await invoke<RawInfo>('plugin:fs|stat', { path, options }));
}

/** Like `stat`, but a symbolic link describes itself. */
export async function lstat(path: string, options: PathOptions = {}): Promise<FileInfo> {
  return fileInfo(await invoke<RawInfo>('plugin:fs|lstat', { path, options }));
}

export async function mkdir(
  path: string,
  options: PathOptions & { recursive?: boolean } = {},
): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options });
}

export function readDir(path: string, options: PathOptions = {}): Promise<DirEntry[]> {
  return invoke<DirEntry[]>('plugin:fs|read_dir', { path, options });
}

export async function readFile(path: string, options: PathOptions = {}): Promise<Uint8Array> {
  return new Uint8Array(await invoke<ArrayBuffer>('plugin:fs|read_file', { path, options }));
}

/** The file as text; bytes that are not UTF-8 read as U+FFFD. */
export async function readTextFile(path: string, options: PathOptions = {}): Promise<string> {
  const bytes = await invoke<ArrayBuffer>('plugin:fs|read_text_file', { path, options });
  return new TextDecoder().decode(bytes);
}

/** One file of a batch read: its text unless it is a folder, over the limit or unchanged. */
export interface TextFileRead {
  size?: number;
  mtime?: Date | null;
  isDirectory?: boolean;
  text?: string;
  /** The size and time matched what the caller holds, so the text was not read. */
  same?: boolean;
  error?: string;
}

export interface ReadTextFilesOptions extends PathOptions {
  maxBytes?: number;
  /** Size and modification time (ms) by path, as the caller last read them. */
  known?: Record<string, { size: number; mtime: number }>;
}

/** Many text files in one call, each answering on its own, in the order asked. */
export async function readTextFiles(
  paths: readonly string[],
  { known, ...options }: ReadTextFilesOptions = {},
): Promise<TextFileRead[]> {
  const raw = await invoke<(Omit<TextFileRead, 'mtime'> & { mtime?: number | null })[]>(
    'plugin:fs|read_text_files',
    { paths, known: known ?? {}, options },
  );
  return raw.map(({ mtime, ...rest }) => (mtime === undefined ? rest : { ...rest, mtime: toDate(mtime) }));
}

export async function writeFile(
  path: string,
  data: Uint8Array,
  options: WriteFileOptions = {},
): Promise<void> {
  await invoke('plugin:fs|write_file', data, { path, options });
}

export async function writeTextFile(
  path: string,
  data: string,
  options: WriteFileOptions = {},
): Promise<void> {
  await invoke('plugin:fs|write_text_file', { path, data, options });
}

export async function rename(
  oldPath: string,
  newPath: string,
  options: { oldPathBaseDir?: BaseDirectory; newPathBaseDir?: BaseDirectory } = {},
): Promise<void> {
  await invoke('plugin:fs|rename', { oldPath, newPath, options });
}

export async function remove(
  path: string,
  options: PathOptions & { recursive?: boolean } = {},
): Promise<void> {
  await invoke('plugin:fs|remove', { path, options });
}

/** A file opened for writing in pieces; close it when done. */
export class FileHandle {
  constructor(readonly rid: number) {}

  /** Writes the bytes at the file's position; answers how many were written. */
  write(data: Uint8Array): Promise<number> {
    return invoke<number>('plugin:fs|write', data, { rid: this.rid });
  }

  async close(): Promise<void> {
    await invoke('plugin:resources|close', { rid: this.rid });
  }
}

export async function open(path: string, options: OpenOptions = {}): Promise<FileHandle> {
  return new FileHandle(await invoke<number>('plugin:fs|open', { path, options }));
}

/** Watches paths; each batch of changes reaches `callback`. Resolves to the function that stops. */
export async function watch(
  paths: string | string[],
  callback: (events: WatchEvent[]) => void,
  options: WatchOptions = {},
): Promise<UnwatchFn> {
  const onEvent = new Channel<WatchEvent[]>(callback);
  const { delayMs = 2000, ...rest } = options;
  const rid = await invoke<number>('plugin:fs|watch', {
    paths: Array.isArray(paths) ? paths : [paths],
    options: { ...rest, delayMs },
    onEvent,
  }).catch((e: unknown) => {
    onEvent.close();
    throw e;
  });
  return async () => {
    onEvent.close();
    await invoke('plugin:fs|unwatch', { rid });
  };
}
