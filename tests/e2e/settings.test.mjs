import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { freshHome, hostBinary, Session } from './webdriver.mjs';

describe('settings and secrets in the real app', () => {
  let s;
  let keyring;
  let home;
  before(async () => {
    keyring = await startKeyring();
    home = freshHome();
    mkdirSync(join(home.XDG_CONFIG_HOME), { recursive: true });
    writeFileSync(join(home.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n');
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
  });

  test('settings_defaults answers the 19 defaults with the notes folder under Documents', async () => {
    const r = await s.invoke('settings_defaults', {});
    assert.equal(Object.keys(r.ok).length, 19);
    assert.equal(r.ok.vaultPath, join(home.HOME, 'Papers', 'Lumora'));
    assert.equal(r.ok.quickModel, 'claude-sonnet-5');
    assert.equal(r.ok.recordingAudioDays, '14');
    assert.equal(r.ok.vaultInclude, '');
  });

  test('a secret is set, tested and deleted, and its value is never answered', async () => {
    assert.deepEqual(await s.invoke('secret_exists', { key: 'canvas_token' }), { ok: false });
    assert.deepEqual(await s.invoke('secret_set', { key: 'canvas_token', value: '  7~abc  ' }), {
      ok: null,
    });
    assert.deepEqual(await s.invoke('secret_exists', { key: 'canvas_token' }), { ok: true });
    assert.deepEqual(await s.invoke('secret_set', { key: 'canvas_token', value: ' \t ' }), {
      err: 'Secret value must not be empty',
    });
    assert.deepEqual(await s.invoke('secret_exists', { key: 'Canvas_Token' }), {
      err: 'Unknown secret key',
    });
    assert.deepEqual(await s.invoke('secret_delete', { key: 'canvas_token' }), { ok: null });
    assert.deepEqual(await s.invoke('secret_exists', { key: 'canvas_token' }), { ok: false });
  });

  test('claude_key_check without a stored key answers no_key', async () => {
    assert.deepEqual(await s.invoke('claude_key_check', {}), { err: 'no_key' });
  });
});

describe('the app without a HOME', () => {
  test('with the XDG folders named it starts, and the notes folder has no default', async () => {
    const home = { ...freshHome(), HOME: undefined };
    const s = await Session.start({ home });
    try {
      const r = await s.invoke('settings_defaults', {});
      assert.equal(r.ok.vaultPath, null);
      assert.equal(Object.keys(r.ok).length, 19);
    } finally {
      await s.stop();
    }
  });

  test('with nothing to place its data under it refuses to start and says why', () => {
    const env = { ...process.env };
    for (const name of ['HOME', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME']) delete env[name];
    const r = spawnSync(hostBinary, [], { env, encoding: 'utf8', timeout: 15000 });
    assert.equal(r.status, 1);
    assert.match(r.stderr, /HOME is not set, so there is no folder for Lumora's data/);
  });
});
