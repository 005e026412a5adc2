import { describe, expect, test, vi } from 'vitest';
import { fakeSettingsDefaults, installFakeBridge, installFakeSettings } from '../testing';
import {
  cleanSettingValue,
  isOnValue,
  readSettings,
  secretDelete,
  secretExists,
  secretSet,
  settingsDefaults,
  settingsUnavailable,
  writeSetting,
  type SettingKey,
} from './settings';

describe('cleanSettingValue', () => {
  // The back end's `clean` test table, row for row, and the two characters on which the
  // script's own trim differs from the back end's white space.
  test.each<[unknown, string | undefined]>([
    ['on', 'on'],
    ['  on\t\n', 'on'],
    ['\u00A0teal\u3000', 'teal'],
    ["  '  teal  '  ", 'teal'],
    ['"navy"', 'navy'],
    ['""navy""', '"navy"'],
    [`"navy'`, `"navy'`],
    ['"', '"'],
    ["'", "'"],
    ['""', undefined],
    ["' \t '", undefined],
    ['', undefined],
    ['   ', undefined],
    ['a "b" c', 'a "b" c'],
    [false, undefined],
    [true, undefined],
    [14, undefined],
    [null, undefined],
    [['on'], undefined],
    [{ v: 'on' }, undefined],
    ['\u0085on\u0085', 'on'],
    ['\uFEFFon', '\uFEFFon'],
  ])('%j reads as %j', (stored, want) => {
    expect(cleanSettingValue(stored)).toBe(want);
  });
});

describe('readSettings', () => {
  test('each key cleaned, the default where nothing usable is stored', async () => {
    installFakeSettings(installFakeBridge(), {
      vessaAccent: '  "navy"  ',
      vessaLook: '""',
      vessaQuietFrom: "'",
      macWidgets: false,
      recordingAudioDays: 30,
      vessaHome: ' orb ',
      unrelated: 'kept out',
    });
    expect(await readSettings()).toEqual({
      ...fakeSettingsDefaults,
      vessaAccent: 'navy',
      vessaQuietFrom: "'",
      vessaHome: 'orb',
    });
  });

  test('a notes folder without a default stays absent', async () => {
    const bridge = installFakeBridge();
    installFakeSettings(bridge);
    vi.resetModules();
    const fresh = await import('./settings');
    bridge.handle('settings_defaults', () => ({ ...fakeSettingsDefaults, vaultPath: null }));
    const read = await fresh.readSettings();
    expect('vaultPath' in read).toBe(false);
    expect(read.quickModel).toBe('claude-sonnet-5');
  });
});

describe('writeSetting', () => {
  test('sets the cleaned value and saves; blank or nothing deletes so the default reads again', async () => {
    const files = installFakeSettings(installFakeBridge(), { vessaAccent: 'teal' });
    await writeSetting('vessaLook', '  "braid" ');
    expect(files.disk.get('settings.json')).toEqual({ vessaAccent: 'teal', vessaLook: 'braid' });
    for (const blank of ['   ', '', undefined, null, "''"]) {
      await writeSetting('vessaAccent', 'violet');
      await writeSetting('vessaAccent', blank);
      expect(files.disk.get('settings.json')).toEqual({ vessaLook: 'braid' });
      expect((await readSettings()).vessaAccent).toBe('navy');
    }
  });

  test('a key outside the list is refused and nothing is written', async () => {
    const bridge = installFakeBridge();
    const files = installFakeSettings(bridge, { vessaLook: 'braid' });
    await expect(writeSetting('theme' as SettingKey, 'dark')).rejects.toThrow('Unknown setting theme');
    expect(bridge.calls.filter((c) => c.cmd.startsWith('plugin:store|'))).toEqual([]);
    expect(files.disk.get('settings.json')).toEqual({ vessaLook: 'braid' });
  });

  test('a failed save fails the write, and nothing reaches the disk', async () => {
    const files = installFakeSettings(installFakeBridge(), { macWidgets: 'on' });
    files.failSave('settings.json', 'disk full');
    await expect(writeSetting('macWidgets', 'off')).rejects.toThrow('disk full');
    expect(files.disk.get('settings.json')).toEqual({ macWidgets: 'on' });
  });
});

test('in a plain browser every settings call says it needs the desktop app', async () => {
  await expect(settingsDefaults()).rejects.toThrow(settingsUnavailable);
  await expect(readSettings()).rejects.toThrow(settingsUnavailable);
  await expect(writeSetting('vessaLook', 'braid')).rejects.toThrow(settingsUnavailable);
  expect(settingsUnavailable).toBe('Settings is only available in the Lumora desktop app');
});

test('a failed store opening or defaults fetch is tried again at the next call', async () => {
  const bridge = installFakeBridge();
  const files = installFakeSettings(bridge, { vessaLook: 'shift' });
  vi.resetModules();
  let fresh = await import('./settings');
  files.failLoad('settings.json', 'store plugin not ready');
  await expect(fresh.readSettings()).rejects.toThrow('store plugin not ready');
  files.failLoad('settings.json', null);
  expect((await fresh.readSettings()).vessaLook).toBe('shift');
  await fresh.writeSetting('vessaLook', 'ring');
  expect(bridge.callsTo('plugin:store|load')).toHaveLength(2);

  vi.resetModules();
  fresh = await import('./settings');
  const before = bridge.callsTo('settings_defaults').length;
  let defaultsFail = true;
  bridge.handle('settings_defaults', () => {
    if (defaultsFail) throw new Error('no defaults');
    return { ...fakeSettingsDefaults };
  });
  await expect(fresh.readSettings()).rejects.toBe('no defaults');
  defaultsFail = false;
  expect((await fresh.readSettings()).vessaLook).toBe('ring');
  await fresh.readSettings();
  expect(bridge.callsTo('settings_defaults').length - before).toBe(2);
});

test('isOnValue holds only for exactly "on"', () => {
  expect(['on', 'On', ' on', 'off', '', undefined].map((v) => isOnValue(v))).toEqual([
    true,
    false,
    false,
    false,
    false,
    false,
  ]);
});

test('the keychain wrappers send the key and pass the back end’s sentences on unchanged', async () => {
  const bridge = installFakeBridge({
    secret_exists: (args) => (args as { key: string }).key === 'canvas_token',
    secret_set: () => {
      throw new Error('Secret value is too long (max 512 bytes)');
    },
    secret_delete: () => null,
  });
  expect(await secretExists('canvas_token')).toBe(true);
  expect(await secretExists('anthropic_api_key')).toBe(false);
  await expect(secretSet('canvas_token', 'x'.repeat(600))).rejects.toBe(
    'Secret value is too long (max 512 bytes)',
  );
  await secretDelete('canvas_token');
  expect(bridge.callsTo('secret_set')).toEqual([{ key: 'canvas_token', value: 'x'.repeat(600) }]);
  expect(bridge.callsTo('secret_delete')).toEqual([{ key: 'canvas_token' }]);
});
