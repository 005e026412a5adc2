import { dialog, documentDir, fs, homeDir, invoke, isDesktopApp } from '../bridge';
import { settingsFile } from '../lib/settingsFile';
import type { FolderDialogOptions, NotesFs, NotesPlatform, NotesSettingKey } from './platform';

/** The settings store `settings.json` as the shell's key-value store plugin gives it. */
export interface SettingsStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

/**
 * The shell calls the notes folder is built on, handed in by whoever wires the app: the
 * file-system plugin's page-side calls, the Documents and home folders of the path service, the
 * dialog plugin's `open`, and the loaded settings store.
 */
export interface NotesBridge {
  fs: NotesFs;
  documentDir(): Promise<string>;
  homeDir(): Promise<string>;
  open(options: FolderDialogOptions): Promise<string | string[] | null>;
  settingsStore(): Promise<SettingsStore>;
}

/** The notes platform of the desktop app, over the shell's plugins. */
export function desktopNotesPlatform(bridge: NotesBridge): NotesPlatform {
  return {
    isDesktopApp,
    fs: bridge.fs,
    documentDir: () => bridge.documentDir(),
    homeDir: () => bridge.homeDir(),
    openFolderDialog: (options) => bridge.open(options),
    settings: {
      get: async (key: NotesSettingKey) => (await bridge.settingsStore()).get(key),
      set: async (key, value) => (await bridge.settingsStore()).set(key, value),
      save: async () => (await bridge.settingsStore()).save(),
      defaults: () => invoke<Partial<Record<NotesSettingKey, unknown>>>('settings_defaults'),
    },
  };
}

/** The shell's page-side calls the notes folder runs on in the desktop app. */
export function shellNotesBridge(): NotesBridge {
  return {
    fs: {
      readDir: (path) => fs.readDir(path),
      readTextFile: (path) => fs.readTextFile(path),
      readTextFiles: (paths, options) => fs.readTextFiles(paths, options),
      readFile: (path) => fs.readFile(path),
      writeTextFile: (path, data, options) => fs.writeTextFile(path, data, options),
      writeFile: (path, data, options) => fs.writeFile(path, data, options),
      mkdir: (path, options) => fs.mkdir(path, options),
      exists: (path) => fs.exists(path),
      stat: (path) => fs.stat(path),
      remove: (path) => fs.remove(path),
      rename: (from, to) => fs.rename(from, to),
      watch: async (paths, callback, options) => {
        const stop = await fs.watch(
          paths,
          (events) => callback({ paths: events.flatMap((e) => e.paths) }),
          options,
        );
        return () => void stop();
      },
    },
    documentDir,
    homeDir,
    open: (options) => dialog.open(options),
    settingsStore: settingsFile,
  };
}

/** Connects the notes folder to the shell when the page runs in the desktop app. */
export function connectDesktopNotes(connect: (platform: NotesPlatform) => void): void {
  if (isDesktopApp()) connect(desktopNotesPlatform(shellNotesBridge()));
}
