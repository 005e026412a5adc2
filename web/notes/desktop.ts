import { invoke, isDesktopApp } from '../bridge';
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
