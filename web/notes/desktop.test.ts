import { afterEach, describe, expect, it, vi } from 'vitest';

import { desktopNotesPlatform, type NotesBridge } from './desktop';
import { nodeNotesFs } from './testing/fakePlatform';

type Win = { __LUMORA_IPC__?: unknown };
afterEach(() => {
  delete (window as Win).__LUMORA_IPC__;
});

describe('desktopNotesPlatform', () => {
  it('reads and saves settings through the store and asks the back end for the defaults', async () => {
    const invoke = vi.fn(async () => ({ vaultPath: '/Users/s/Documents/Lumora' }));
    (window as Win).__LUMORA_IPC__ = { invoke };
    const values = new Map<string, unknown>([['vaultPath', '"/x"']]);
    const store = {
      get: vi.fn(async (key: string) => values.get(key)),
      set: vi.fn(async (key: string, value: unknown) => void values.set(key, value)),
      save: vi.fn(async () => undefined),
    };
    const open = vi.fn(async () => '/picked');
    const bridge: NotesBridge = {
      fs: nodeNotesFs(),
      documentDir: async () => '/Users/s/Documents',
      homeDir: async () => '/Users/s',
      open,
      settingsStore: async () => store,
    };
    const platform = desktopNotesPlatform(bridge);
    expect(platform.isDesktopApp()).toBe(true);
    expect(await platform.settings.get('vaultPath')).toBe('"/x"');
    await platform.settings.set('vaultPath', '/y');
    await platform.settings.save();
    expect(store.set).toHaveBeenCalledWith('vaultPath', '/y');
    expect(store.save).toHaveBeenCalledOnce();
    expect(await platform.settings.defaults()).toEqual({ vaultPath: '/Users/s/Documents/Lumora' });
    expect(invoke).toHaveBeenCalledWith('settings_defaults', undefined);
    const options = { directory: true, recursive: true, multiple: false, title: 't' } as const;
    expect(await platform.openFolderDialog(options)).toBe('/picked');
    expect(open).toHaveBeenCalledWith(options);
  });

  it('is not the desktop app in a plain browser', () => {
    const platform = desktopNotesPlatform({} as NotesBridge);
    expect(platform.isDesktopApp()).toBe(false);
  });
});
