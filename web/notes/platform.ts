import { notInDesktopText, VaultError } from './errors';

// The few shell services the notes folder needs, behind one seam: the desktop adapter fills it
// from the shell's plugins, tests fill it with a real temporary folder.

export interface NotesDirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface NotesFileInfo {
  isDirectory: boolean;
  size: number;
  mtime: Date | null;
}

export interface NotesBatchRead {
  size?: number;
  mtime?: Date | null;
  isDirectory?: boolean;
  text?: string;
  same?: boolean;
  error?: string;
}

export interface NotesWatchEvent {
  paths: string[];
}

/** File operations on absolute paths, named as the shell's file-system plugin names them. */
export interface NotesFs {
  readDir(path: string): Promise<NotesDirEntry[]>;
  readTextFile(path: string): Promise<string>;
  /** Many notes in one call, where the platform can; the index falls back to one read each. */
  readTextFiles?(
    paths: readonly string[],
    options: { maxBytes: number; known: Record<string, { size: number; mtime: number }> },
  ): Promise<NotesBatchRead[]>;
  readFile(path: string): Promise<Uint8Array>;
  writeTextFile(path: string, data: string, options?: { append?: boolean }): Promise<void>;
  writeFile(path: string, data: Uint8Array, options?: { createNew?: boolean }): Promise<void>;
  mkdir(path: string, options?: { recursive?: boolean }): Promise<void>;
  exists(path: string): Promise<boolean>;
  stat(path: string): Promise<NotesFileInfo>;
  remove(path: string): Promise<void>;
  rename(from: string, to: string): Promise<void>;
  watch(
    paths: string | string[],
    callback: (event: NotesWatchEvent) => void,
    options?: { recursive?: boolean; delayMs?: number },
  ): Promise<() => void>;
}

/** The native folder chooser's options; the recursive choice grants access to the whole folder. */
export interface FolderDialogOptions {
  directory: true;
  recursive: true;
  multiple: false;
  title: string;
  defaultPath?: string;
}

export type NotesSettingKey = 'vaultPath' | 'vaultInclude';

/** The settings store `settings.json` as the notes folder uses it. */
export interface NotesSettings {
  get(key: NotesSettingKey): Promise<unknown>;
  set(key: 'vaultPath', value: string): Promise<void>;
  save(): Promise<void>;
  /** The back end's `settings_defaults`. */
  defaults(): Promise<Partial<Record<NotesSettingKey, unknown>>>;
}

export interface NotesPlatform {
  isDesktopApp(): boolean;
  fs: NotesFs;
  documentDir(): Promise<string>;
  homeDir(): Promise<string>;
  openFolderDialog(options: FolderDialogOptions): Promise<string | string[] | null>;
  settings: NotesSettings;
}

let current: NotesPlatform | null = null;

export function setNotesPlatform(platform: NotesPlatform | null): void {
  current = platform;
}

/** The connected platform; outside the desktop app every notes operation stops here. */
export function notesPlatform(): NotesPlatform {
  if (!current || !current.isDesktopApp()) throw new VaultError(notInDesktopText);
  return current;
}
