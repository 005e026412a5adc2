import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

// The notch's model in the running app: what the main window publishes, where Vessa lives, and
// files dropped on the notch, filed into the notes folder or held for the main window.
describe('the notch model in the real app', () => {
  let s;
  let scratch;
  let notes;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'lumora-notch-'));
    notes = join(scratch, 'Notes');
    mkdirSync(notes);
    const home = freshHome();
    writeFileSync(
      join(appDataDir(home), 'settings.json'),
      JSON.stringify({ vaultPath: notes, vessaHome: 'notch', vessaNoNotch: 'pill' }),
    );
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const call = async (cmd, args) => {
    const r = await s.invoke(cmd, args);
    if (r.err !== undefined) throw new Error(`${cmd}: ${r.err}`);
    return r.ok;
  };
  const refusal = async (cmd, args) => {
    const r = await s.invoke(cmd, args);
    assert.notEqual(r.err, undefined, `${cmd} should have failed`);
    return r.err;
  };
  const drop = (name, bytes) => {
    const path = join(scratch, name);
    writeFileSync(path, bytes);
    return path;
  };

  test('the main window publishes content and reads where Vessa lives', async () => {
    const content = {
      classes: [{ title: 'Lecture', unit: ' COMP1234 ', start: 1, end: 0, hue: 'navy' }],
      due: [{ title: 'Essay', unit: null, at: 5 }],
      unit: 'COMP1234',
      tzOffsetMin: 900,
      ask: true,
      recording: null,
    };
    assert.equal(await call('vessa_notch_publish', { content }), null);
    assert.match(
      await refusal('vessa_notch_publish', { content: { classes: [{ title: null }] } }),
      /content/,
    );
    assert.match(await refusal('vessa_notch_publish', { content: { due: [{ at: 1.5 }] } }), /content/);
    // Read as text in the page: the order of the keys is part of the answer.
    const status = await s.run(
      `return JSON.stringify(await window.__LUMORA_IPC__.invoke('vessa_notch_status', {}));`,
    );
    assert.equal(status, '{"home":"notch","placement":"pill","notch":false,"offer":false,"docked":false}');
    assert.equal(await call('vessa_home_offer'), null);
    assert.equal(await call('vessa_apply_home'), null);
  });

  test('a dropped file is filed into the unit folder under a free name', async () => {
    const path = drop('notes.txt', 'week 3');
    assert.equal(await call('test_notch_file', { path, unit: 'COMP1234' }), 'COMP1234/notes.txt');
    assert.equal(await call('test_notch_file', { path, unit: 'COMP1234' }), 'COMP1234/notes 2.txt');
    assert.equal(await call('test_notch_file', { path, unit: 'comp1234' }), 'Inbox/notes.txt');
    assert.equal(readFileSync(join(notes, 'COMP1234', 'notes 2.txt'), 'utf8'), 'week 3');
    const fifo = join(scratch, 'pipe');
    execFileSync('/usr/bin/mkfifo', [fifo]);
    assert.equal(await refusal('test_notch_file', { path: fifo }), 'Only files can be filed, not folders');
  });

  test('a held file is taken once, as bytes, and pipes and large files are refused', async () => {
    const held = await call('test_notch_hold', { path: drop('..slides.pdf', 'PDF bytes') });
    assert.equal(held.name, 'slides.pdf');
    assert.match(held.token, /^[0-9a-f]{24}$/);
    const bytes = await s.run(
      `
      const buf = await window.__LUMORA_IPC__.invoke('vessa_notch_drop_take', { token: arguments[0] });
      return new TextDecoder().decode(new Uint8Array(buf));
    `,
      held.token,
    );
    assert.equal(bytes, 'PDF bytes');
    const again = 'That file is no longer attached. Drop it on the notch again.';
    assert.equal(await refusal('vessa_notch_drop_take', { token: held.token }), again);

    // A named pipe would hang the main thread if it were read like a file.
    const pipe = await call('test_notch_hold', { path: join(scratch, 'pipe') });
    const started = Date.now();
    assert.equal(
      await refusal('vessa_notch_drop_take', { token: pipe.token }),
      'That file could not be read',
    );
    assert.ok(Date.now() - started < 5000);

    const big = drop('big.bin', '');
    truncateSync(big, 31457281);
    const large = await call('test_notch_hold', { path: big });
    assert.equal(
      await refusal('vessa_notch_drop_take', { token: large.token }),
      'That file is 31 MB. Attachments can be up to 30 MB each.',
    );

    const kept = await call('test_notch_hold', { path: drop('kept.txt', 'x') });
    assert.equal(await call('vessa_notch_drop_forget', { token: kept.token }), null);
    assert.equal(await call('vessa_notch_drop_forget', { token: kept.token }), null);
    assert.equal(await refusal('vessa_notch_drop_take', { token: kept.token }), again);
  });
});
