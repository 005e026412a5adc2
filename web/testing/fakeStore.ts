// The shell's key-value store plugin on a fake bridge: files held in memory, with what `save`
// last wrote kept apart from what was only set.
import type { FakeBridge } from './fakeBridge';

export interface FakeStoreFiles {
  /** What each file holds on disk (after the last save), by path. */
  readonly disk: Map<string, Record<string, unknown>>;
  /** What each loaded store holds in memory, saved or not. */
  readonly memory: Map<string, Record<string, unknown>>;
  /** Makes the next `load` calls of a path fail with the text, until cleared with null. */
  failLoad(path: string, error: string | null): void;
  /** Makes `save` of a path fail with the text, until cleared with null. */
  failSave(path: string, error: string | null): void;
  /** Number of `save` calls per path. */
  saves(path: string): number;
}

// Handles outlive one test when a module holds them for the page's life, so a path keeps its
// id across fakes.
const rids: string[] = [];
const ridOf = (path: string) => {
  let i = rids.indexOf(path);
  if (i < 0) i = rids.push(path) - 1;
  return i + 1;
};

export function installFakeStore(
  bridge: FakeBridge,
  files: Record<string, Record<string, unknown>> = {},
): FakeStoreFiles {
  const disk = new Map(Object.entries(files).map(([k, v]) => [k, { ...v }]));
  const memory = new Map<string, Record<string, unknown>>();
  const loadErrors = new Map<string, string>();
  const saveErrors = new Map<string, string>();
  const saveCount = new Map<string, number>();

  const entriesOf = (rid: number) => {
    const path = rids[rid - 1];
    if (!path) throw new Error(`No store with id ${rid}`);
    let entries = memory.get(path);
    if (!entries) memory.set(path, (entries = { ...(disk.get(path) ?? {}) }));
    return { path, entries };
  };

  bridge
    .handle('plugin:store|load', (args) => {
      const { path } = args as { path: string };
      const error = loadErrors.get(path);
      if (error) throw new Error(error);
      const rid = ridOf(path);
      entriesOf(rid);
      return rid;
    })
    .handle('plugin:store|get', (args) => {
      const { rid, key } = args as { rid: number; key: string };
      const { entries } = entriesOf(rid);
      return key in entries ? [entries[key], true] : [null, false];
    })
    .handle('plugin:store|set', (args) => {
      const { rid, key, value } = args as { rid: number; key: string; value: unknown };
      entriesOf(rid).entries[key] = value;
      return null;
    })
    .handle('plugin:store|delete', (args) => {
      const { rid, key } = args as { rid: number; key: string };
      const { entries } = entriesOf(rid);
      const had = key in entries;
      delete entries[key];
      return had;
    })
    .handle('plugin:store|save', (args) => {
      const { path, entries } = entriesOf((args as { rid: number }).rid);
      saveCount.set(path, (saveCount.get(path) ?? 0) + 1);
      const error = saveErrors.get(path);
      if (error) throw new Error(error);
      disk.set(path, { ...entries });
      return null;
    });

  const toggle = (table: Map<string, string>) => (path: string, error: string | null) => {
    if (error === null) table.delete(path);
    else table.set(path, error);
  };
  return {
    disk,
    memory,
    failLoad: toggle(loadErrors),
    failSave: toggle(saveErrors),
    saves: (path) => saveCount.get(path) ?? 0,
  };
}

/** What `settings_defaults` answers on a machine whose documents folder is /home/sam/Documents. */
export const fakeSettingsDefaults = {
  vaultPath: '/home/sam/Documents/Lumora',
  vaultInclude: '',
  canvasBaseUrl: 'https://canvas.quenby.edu.au',
  quickModel: 'claude-sonnet-5',
  deepModel: 'claude-opus-5',
  floatingOrb: 'on',
  vessaLook: 'ring',
  vessaAccent: 'navy',
  vessaNotify: 'on',
  vessaQuietFrom: '22:00',
  vessaQuietTo: '07:00',
  vessaCitation: 'apa',
  vessaHome: 'auto',
  vessaNoNotch: 'nothing',
  vessaPeek: 'hover',
  vessaSneak: 'on',
  canvasTokenExpires: '',
  macWidgets: 'on',
  recordingAudioDays: '14',
} as const;

/** The settings commands and store on a fake bridge, `settings.json` holding `stored`. */
export function installFakeSettings(
  bridge: FakeBridge,
  stored: Record<string, unknown> = {},
  other: Record<string, Record<string, unknown>> = {},
): FakeStoreFiles {
  bridge.handle('settings_defaults', () => ({ ...fakeSettingsDefaults }));
  return installFakeStore(bridge, { ...other, 'settings.json': stored });
}
