/// <reference types="node" />
// A notes platform over a real temporary folder, for tests. Never imported by the app.
import { mkdtempSync, rmSync, watch as fsWatch } from 'node:fs';
import * as fsp from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import type { FolderDialogOptions, NotesFs, NotesPlatform, NotesSettingKey } from '../platform';

export function nodeNotesFs(): NotesFs {
  return {
    async readDir(path) {
      const entries = await fsp.readdir(path, { withFileTypes: true });
      return entries.map((e) => ({
        name: e.name,
        isDirectory: e.isDirectory(),
        isFile: e.isFile(),
        isSymlink: e.isSymbolicLink(),
      }));
    },
    readTextFile: (path) => fsp.readFile(path, 'utf8'),
    readFile: async (path) => new Uint8Array(await fsp.readFile(path)),
    writeTextFile: (path, data, options) =>
      options?.append ? fsp.appendFile(path, data, 'utf8') : fsp.writeFile(path, data, 'utf8'),
    writeFile: (path, data, options) => fsp.writeFile(path, data, { flag: options?.createNew ? 'wx' : 'w' }),
    mkdir: async (path, options) => {
      await fsp.mkdir(path, { recursive: options?.recursive ?? false });
    },
    exists: (path) =>
      fsp.access(path).then(
        () => true,
        () => false,
      ),
    async stat(path) {
      const s = await fsp.stat(path);
      return { isDirectory: s.isDirectory(), size: s.size, mtime: s.mtime };
    },
    remove: (path) => fsp.rm(path),
    rename: (from, to) => fsp.rename(from, to),
    async watch(paths, callback, options) {
      const watchers = (Array.isArray(paths) ? paths : [paths]).map((p) =>
        fsWatch(p, { recursive: options?.recursive ?? false }, (_kind, name) =>
          callback({ paths: name ? [join(p, name.toString())] : [] }),
        ),
      );
      return () => watchers.forEach((w) => w.close());
    },
  };
}

/** The shell's batch read over a real folder, counting the texts it reads. */
export function nodeBatchRead(
  counter: { texts: number } = { texts: 0 },
): Required<Pick<NotesFs, 'readTextFiles'>> {
  return {
    async readTextFiles(paths, { maxBytes, known }) {
      return Promise.all(
        paths.map(async (path) => {
          try {
            const s = await fsp.stat(path);
            const info = { size: s.size, mtime: s.mtime, isDirectory: s.isDirectory() };
            if (info.isDirectory || s.size > maxBytes) return info;
            const k = known[path];
            if (k && k.size === s.size && k.mtime === s.mtime.getTime()) return { ...info, same: true };
            counter.texts++;
            return { ...info, text: await fsp.readFile(path, 'utf8') };
          } catch (e) {
            return { error: String(e) };
          }
        }),
      );
    },
  };
}

export interface FakeNotes {
  /** The temporary folder; Documents and the home folder live inside it. */
  base: string;
  platform: NotesPlatform;
  settings: Map<string, unknown>;
  dialogCalls: FolderDialogOptions[];
  /** What the next folder dialog answers. */
  dialogAnswer: string | string[] | null;
  fs: NotesFs;
  cleanup(): void;
}

/** A desktop platform whose settings store is a map and whose files are a temporary folder. */
export function fakeNotes(overrides: Partial<NotesFs> = {}): FakeNotes {
  const base = mkdtempSync(join(tmpdir(), 'lumora-notes-'));
  const settings = new Map<string, unknown>();
  const fs: NotesFs = { ...nodeNotesFs(), ...overrides };
  const fake: FakeNotes = {
    base,
    settings,
    dialogCalls: [],
    dialogAnswer: null,
    fs,
    cleanup: () => rmSync(base, { recursive: true, force: true }),
    platform: {
      isDesktopApp: () => true,
      fs,
      documentDir: async () => join(base, 'home', 'Documents'),
      homeDir: async () => join(base, 'home'),
      openFolderDialog: async (options) => {
        fake.dialogCalls.push(options);
        return fake.dialogAnswer;
      },
      settings: {
        get: async (key: NotesSettingKey) => settings.get(key),
        set: async (key, value) => void settings.set(key, value),
        save: async () => undefined,
        defaults: async () => ({ vaultPath: join(base, 'home', 'Documents', 'Lumora') }),
      },
    },
  };
  return fake;
}
