// The settings' files in the real app: what the Settings page writes (the theme in local storage
// and theme.json, choices in settings.json, the widget file) lands in the data folder the way
// the page's code writes it, and survives a restart.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';

import { appDataDir, freshHome, hostBinary, Session } from './webdriver.mjs';

/** Whether an app started on these folders still runs (it may outlive its driver for a moment). */
function appRunning(home) {
  const mark = `XDG_DATA_HOME=${home.XDG_DATA_HOME}`;
  return readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid))
    .some((pid) => {
      try {
        const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        return (
          cmd.startsWith(hostBinary) &&
          readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(mark)
        );
      } catch {
        return false;
      }
    });
}

// A second copy started on the same folders before the first has gone keeps the first from
// ever quitting, so the restart waits for it.
async function untilGone(home, ms = 10000) {
  const end = Date.now() + ms;
  while (appRunning(home)) {
    if (Date.now() > end) throw new Error('the first copy of the app did not quit');
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe('appearance, settings and the widget file across a restart', () => {
  const home = freshHome();
  const data = appDataDir(home);
  let s;
  after(async () => {
    await s?.stop();
  });

  test('a theme, an accent, a home and the widget file are written into the data folder', async () => {
    s = await Session.start({ home });
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      // The theme goes to local storage first, then to theme.json.
      localStorage.setItem('lumora-theme', 'dark');
      localStorage.setItem('lumora-atmosphere', 'forest');
      const theme = await ipc.invoke('plugin:store|load', { path: 'theme.json', options: { autoSave: false } });
      await ipc.invoke('plugin:store|set', { rid: theme, key: 'theme', value: 'dark' });
      await ipc.invoke('plugin:store|set', { rid: theme, key: 'atmosphere', value: 'forest' });
      await ipc.invoke('plugin:store|save', { rid: theme });
      const settings = await ipc.invoke('plugin:store|load', { path: 'settings.json', options: { autoSave: false } });
      await ipc.invoke('plugin:store|set', { rid: settings, key: 'vessaAccent', value: 'teal' });
      await ipc.invoke('plugin:store|set', { rid: settings, key: 'vessaHome', value: 'orb' });
      await ipc.invoke('plugin:store|set', { rid: settings, key: 'macWidgets', value: 'off' });
      await ipc.invoke('plugin:store|save', { rid: settings });
      // The widget file: its folder when missing, the record beside it, then the rename.
      const base = { baseDir: 'AppData' };
      const had = await ipc.invoke('plugin:fs|exists', { path: 'widgets', options: base });
      if (!had) await ipc.invoke('plugin:fs|mkdir', { path: 'widgets', options: { ...base, recursive: true } });
      const record = { v: 1, enabled: false, at: new Date().toISOString() };
      await ipc.invoke('plugin:fs|write_text_file', {
        path: 'widgets/widget.json.tmp',
        data: JSON.stringify(record, null, 2) + '\\n',
        options: base,
      });
      await ipc.invoke('plugin:fs|rename', {
        oldPath: 'widgets/widget.json.tmp',
        newPath: 'widgets/widget.json',
        options: { oldPathBaseDir: 'AppData', newPathBaseDir: 'AppData' },
      });
      return { had, defaults: await ipc.invoke('settings_defaults', {}) };
    `);
    assert.equal(r.had, false);
    assert.equal(r.defaults.vessaAccent, 'navy');
    assert.deepEqual(JSON.parse(readFileSync(join(data, 'theme.json'), 'utf8')), {
      theme: 'dark',
      atmosphere: 'forest',
    });
    assert.deepEqual(JSON.parse(readFileSync(join(data, 'settings.json'), 'utf8')), {
      vessaAccent: 'teal',
      vessaHome: 'orb',
      macWidgets: 'off',
    });
    const widget = readFileSync(join(data, 'widgets', 'widget.json'), 'utf8');
    assert.ok(widget.endsWith('}\n'));
    assert.deepEqual(Object.keys(JSON.parse(widget)), ['v', 'enabled', 'at']);
    assert.deepEqual(readdirSync(join(data, 'widgets')), ['widget.json']);
    await s.stop();
    s = undefined;
    await untilGone(home);
  });

  test('after a restart the first frame is dark and every choice reads back', async () => {
    assert.ok(existsSync(join(data, 'theme.json')));
    s = await Session.start({ home });
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const settings = await ipc.invoke('plugin:store|load', { path: 'settings.json', options: { autoSave: false } });
      const theme = await ipc.invoke('plugin:store|load', { path: 'theme.json', options: { autoSave: false } });
      const get = async (rid, key) => (await ipc.invoke('plugin:store|get', { rid, key }))[0];
      return {
        painted: document.documentElement.getAttribute('data-theme'),
        local: [localStorage.getItem('lumora-theme'), localStorage.getItem('lumora-atmosphere')],
        theme: [await get(theme, 'theme'), await get(theme, 'atmosphere')],
        accent: await get(settings, 'vessaAccent'),
        home: await get(settings, 'vessaHome'),
      };
    `);
    assert.deepEqual(r, {
      painted: 'dark',
      local: ['dark', 'forest'],
      theme: ['dark', 'forest'],
      accent: 'teal',
      home: 'orb',
    });
  });
});
