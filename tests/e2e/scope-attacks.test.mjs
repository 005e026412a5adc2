import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

const nulRefusal = (key, op) =>
  `invalid args \`${key}\` for command \`${op}\`: a NUL character is not allowed in a path, name or address`;

describe('a page script cannot cut a path short with a NUL', () => {
  const home = freshHome();
  const data = appDataDir(home);
  const notes = join(home.HOME, 'Documents', 'Lumora');
  let s;
  before(async () => {
    mkdirSync(join(data, 'recordings'), { recursive: true });
    writeFileSync(join(data, 'ai.json'), '{"provider":"anthropic"}');
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('the grants file, the AI settings, the recordings and the store stay out of reach', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const data = ${JSON.stringify(data)};
      const cut = '\\u0000/x';
      const tries = [
        ['plugin:fs|write_text_file', { path: data + '/persisted-scope.json' + cut, data: '{"grants":[{"path":"/","recursive":true}]}' }],
        ['plugin:fs|read_text_file', { path: data + '/ai.json' + cut }],
        ['plugin:fs|write_text_file', { path: data + '/ai.json' + cut, data: '{}' }],
        ['plugin:fs|read_dir', { path: data + '/recordings' + cut }],
        ['plugin:store|load', { path: 'settings.json' + cut }],
      ];
      const out = [];
      for (const [cmd, args] of tries) out.push(await ipc.invoke(cmd, args).then(() => 'done', (e) => e));
      return out;
    `);
    assert.deepEqual(r, [
      nulRefusal('path', 'write_text_file'),
      nulRefusal('path', 'read_text_file'),
      nulRefusal('path', 'write_text_file'),
      nulRefusal('path', 'read_dir'),
      nulRefusal('path', 'load'),
    ]);
    assert.equal(existsSync(join(data, 'persisted-scope.json')), false);
    assert.equal(readFileSync(join(data, 'ai.json'), 'utf8'), '{"provider":"anthropic"}');
    assert.equal(existsSync(join(data, 'settings.json')), false);
  });

  test('a note whose text holds a NUL is still written whole', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const notes = ${JSON.stringify(notes)};
      await ipc.invoke('plugin:fs|mkdir', { path: notes, options: { recursive: true } });
      await ipc.invoke('plugin:fs|write_text_file', { path: notes + '/n.md', data: 'a\\u0000b' });
      return 'ok';
    `);
    assert.equal(r, 'ok');
    assert.equal(readFileSync(join(notes, 'n.md'), 'utf8'), 'a\u0000b');
  });
});
