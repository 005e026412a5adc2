import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

// A stand-in for xdg-open that writes down what it was asked to open.
function fakeOpener(home) {
  const bin = join(home.HOME, 'bin');
  const log = join(home.HOME, 'opened.log');
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  return { env: { PATH: `${bin}:${process.env.PATH}` }, log };
}

async function until(check, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (check()) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

describe('the file plugins in the real app', () => {
  const home = freshHome();
  const opener = fakeOpener(home);
  const data = appDataDir(home);
  const notes = join(home.HOME, 'Documents', 'Lumora');
  let s;
  before(async () => {
    mkdirSync(data, { recursive: true });
    writeFileSync(join(data, 'vessa.json'), '{"home":"orb"}');
    s = await Session.start({ home: { ...home, ...opener.env } });
  });
  after(async () => {
    await s?.stop();
  });

  test('files in the notes folder, bytes included; the back end’s files stay out of reach', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const notes = ${JSON.stringify(notes)};
      await ipc.invoke('plugin:fs|mkdir', { path: notes + '/Unit', options: { recursive: true } });
      await ipc.invoke('plugin:fs|write_file', new Uint8Array([0, 1, 254, 255]), { path: notes + '/Unit/a.bin' });
      await ipc.invoke('plugin:fs|write_text_file', { path: notes + '/Unit/n.md', data: 'héllo' });
      const bytes = Array.from(new Uint8Array(await ipc.invoke('plugin:fs|read_file', { path: notes + '/Unit/a.bin' })));
      const text = new TextDecoder().decode(await ipc.invoke('plugin:fs|read_text_file', { path: notes + '/Unit/n.md' }));
      const listed = (await ipc.invoke('plugin:fs|read_dir', { path: notes + '/Unit' })).map((e) => e.name).sort();
      const refused = await ipc.invoke('plugin:fs|read_text_file', { path: ${JSON.stringify(join(data, 'vessa.json'))} }).catch((e) => e);
      return { bytes, text, listed, refused };
    `);
    assert.deepEqual(r, {
      bytes: [0, 1, 254, 255],
      text: 'héllo',
      listed: ['a.bin', 'n.md'],
      refused: `forbidden path: ${join(data, 'vessa.json')}`,
    });
  });

  test('a watch reports a new note through its channel', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const notes = ${JSON.stringify(notes)};
      let got;
      const seen = new Promise((res) => (got = res));
      const id = ipc.registerChannel((batch) => { if (batch.some((c) => c.paths.some((p) => p.endsWith('w.md')))) got(batch); });
      const rid = await ipc.invoke('plugin:fs|watch', { paths: [notes], options: { recursive: true, delayMs: 100 }, onEvent: { __channel__: id } });
      await ipc.invoke('plugin:fs|write_text_file', { path: notes + '/Unit/w.md', data: 'x' });
      const batch = await Promise.race([seen, new Promise((res) => setTimeout(() => res('timeout'), 4000))]);
      await ipc.invoke('plugin:fs|unwatch', { rid });
      return batch === 'timeout' ? batch : batch.map((c) => c.kind);
    `);
    assert.ok(Array.isArray(r) && r.includes('create'), JSON.stringify(r));
  });

  test('a store is written only by save, whole', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const rid = await ipc.invoke('plugin:store|load', { path: 'settings.json', options: {} });
      await ipc.invoke('plugin:store|set', { rid, key: 'vessaLook', value: 'braid' });
      await ipc.invoke('plugin:store|save', { rid });
      return ipc.invoke('plugin:store|load', { path: 'vessa.json' }).catch((e) => e);
    `);
    assert.equal(r, 'forbidden path: vessa.json');
    assert.deepEqual(JSON.parse(readFileSync(join(data, 'settings.json'), 'utf8')), {
      vessaLook: 'braid',
    });
    assert.equal(readFileSync(join(data, 'vessa.json'), 'utf8'), '{"home":"orb"}');
  });

  test('the opener hands on listed addresses and clean mail links only', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const out = [];
      for (const url of [
        'https://canvas.quenby.edu.au/courses/1',
        'http://canvas.quenby.edu.au/courses/1',
        'https://example.com/',
        'mailto:tutor@uni.edu.au?subject=Hi&attach=/etc/passwd',
      ]) out.push(await ipc.invoke('plugin:opener|open_url', { url }).then(() => 'opened', (e) => e));
      return out;
    `);
    assert.deepEqual(r, [
      'opened',
      'Not allowed to open url http://canvas.quenby.edu.au/courses/1',
      'Not allowed to open url https://example.com/',
      'opened',
    ]);
    // A mail link the page follows by itself is cleaned the same way.
    await s.eval("(location.href = 'mailto:coordinator@uni.edu.au?body=Hello&attach=/etc/shadow', true)");
    assert.ok(
      await until(() => existsSync(opener.log) && readFileSync(opener.log, 'utf8').split('\n').length > 3),
    );
    assert.deepEqual(readFileSync(opener.log, 'utf8').trim().split('\n').sort(), [
      'https://canvas.quenby.edu.au/courses/1',
      'mailto:coordinator@uni.edu.au?body=Hello',
      'mailto:tutor@uni.edu.au?subject=Hi',
    ]);
  });
});
