// One copy of the app per data folder: copies started on the folders of a running one bring its
// main window back and end, and what a crashed copy left behind is gone at the next start.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, hostBinary, Session } from './webdriver.mjs';

/** The ids of the processes of the app running on these folders. */
function copiesOn(home) {
  const mark = `XDG_DATA_HOME=${home.XDG_DATA_HOME}`;
  return readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid))
    .filter((pid) => {
      try {
        return (
          readFileSync(`/proc/${pid}/cmdline`, 'utf8').startsWith(hostBinary) &&
          readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(mark)
        );
      } catch {
        return false;
      }
    });
}

/** Starts a copy by itself and answers how it ended, or 'running' when it did not in time. */
function launch(home, ms = 15000) {
  const app = spawn(hostBinary, [], { env: { ...process.env, ...home }, stdio: 'ignore' });
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      app.kill('SIGKILL');
      resolve('running');
    }, ms);
    app.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

// The name a writer that is gone gave its temporary file.
const gonePid = spawnSync('true').pid;
const leftover = (name) => `.${name}.lumora-${gonePid}-1.tmp`;

describe('one copy per data folder', () => {
  const home = freshHome();
  const data = appDataDir(home);
  const notes = join(home.HOME, 'Documents', 'Lumora');
  let s;

  before(async () => {
    mkdirSync(join(data, 'widgets'), { recursive: true });
    mkdirSync(join(notes, 'Week 1'), { recursive: true });
    for (const f of ['ai.json.tmp', leftover('settings.json'), 'widgets/widget.json.tmp'])
      writeFileSync(join(data, f), '{"half":');
    writeFileSync(join(notes, 'Week 1', 'cells.md'), '# Cells\n');
    writeFileSync(join(notes, 'Week 1', leftover('cells.md')), '# Ce');
    writeFileSync(join(notes, 'scratch.tmp'), 'not ours');
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('what a crashed copy left is removed at the start, and nothing else', async () => {
    const isVisible = () => s.invoke('plugin:window|is_visible', { label: 'main' });
    assert.deepEqual(await isVisible(), { ok: true });
    const end = Date.now() + 10000;
    while (existsSync(join(notes, 'Week 1', leftover('cells.md'))) && Date.now() < end)
      await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(readdirSync(join(notes, 'Week 1')), ['cells.md']);
    assert.deepEqual(readdirSync(notes).sort(), ['Week 1', 'scratch.tmp']);
    for (const f of ['ai.json.tmp', leftover('settings.json'), 'widgets/widget.json.tmp'])
      assert.equal(existsSync(join(data, f)), false, f);
  });

  test('two copies started together on its folders bring its main window back and end', async () => {
    assert.deepEqual(await s.invoke('test_hide_main'), { ok: null });
    assert.deepEqual(await s.invoke('plugin:window|is_visible', { label: 'main' }), { ok: false });
    const [first, second] = await Promise.all([launch(home), launch(home)]);
    assert.deepEqual(first, { code: 0, signal: null });
    assert.deepEqual(second, { code: 0, signal: null });
    await s.waitFor('true');
    const shown = await s.invoke('plugin:window|is_visible', { label: 'main' });
    assert.deepEqual(shown, { ok: true });
    assert.equal(copiesOn(home).length, 1);
    // The running copy still works its files as before.
    const r = await s.invoke('plugin:store|load', { path: 'settings.json', options: {} });
    assert.ok('ok' in r, JSON.stringify(r));
  });
});
