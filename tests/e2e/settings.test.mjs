import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { freshHome, Session } from './webdriver.mjs';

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
