import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, Session } from './webdriver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The approval dialog's X window, once it is on screen.
async function dialogWindow(ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      const id = execFileSync('xdotool', [
        'search',
        '--onlyvisible',
        '--name',
        '^Allow a calendar download\\?$',
      ])
        .toString()
        .trim()
        .split('\n')[0];
      if (id) return id;
    } catch {
      /* not yet */
    }
    await sleep(100);
  }
  return null;
}

async function answer(id, keys) {
  await sleep(300);
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  execFileSync('xdotool', ['key', ...keys]);
}

// Puts text on the X clipboard as another program would; xclip serves it until replaced.
function copyElsewhere(text) {
  execFileSync('xclip', ['-selection', 'clipboard', '-i'], {
    input: text,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
}

describe('guarded fetches in the real app', () => {
  let s;
  let approvals;
  before(async () => {
    s = await Session.start();
    approvals = join(appDataDir(s.home), 'calendar-hosts.json');
  });
  after(async () => {
    await s?.stop();
  });

  test('a calendar server is asked about once, in a native dialog', async () => {
    // A literal private address is refused before any dialog.
    assert.deepEqual(await s.invoke('ics_fetch', { url: 'https://192.168.1.1/feed.ics' }), {
      err: 'That link points at a private network address',
    });
    assert.equal(await dialogWindow(300), null);

    let pending = s.invoke('ics_fetch', { url: 'webcal://localhost/feed.ics' });
    let id = await dialogWindow();
    assert.ok(id, 'the dialog is shown');
    await answer(id, ['Escape']);
    assert.deepEqual(await pending, { err: "You didn't allow a calendar download from that server" });
    assert.equal(existsSync(approvals), false);

    pending = s.invoke('ics_fetch', { url: 'webcal://localhost/feed.ics' });
    id = await dialogWindow();
    assert.ok(id);
    await answer(id, ['Tab', 'space']);
    // Approved, then refused all the same: the name is this machine.
    assert.deepEqual(await pending, { err: 'That link points at a private network address' });
    assert.deepEqual(JSON.parse(readFileSync(approvals, 'utf8')), { hosts: ['localhost'] });

    assert.deepEqual(await s.invoke('ics_fetch', { url: 'https://localhost/other.ics' }), {
      err: 'That link points at a private network address',
    });
    assert.equal(await dialogWindow(300), null, 'not asked again');
  });

  test('paste link and copy reference use the desktop clipboard', async () => {
    copyElsewhere('  https://192.168.0.1/page ');
    assert.deepEqual(await s.invoke('refs_fetch'), {
      ok: {
        url: 'https://192.168.0.1/page',
        title: '',
        site: '192.168.0.1',
        author: '',
        published: '',
        untitled: true,
      },
    });
    const reference = 'Lovelace, A. (2024). Notes on the engine. https://page.example/notes';
    assert.deepEqual(await s.invoke('refs_copy', { text: reference }), { ok: null });
    assert.equal(execFileSync('xclip', ['-selection', 'clipboard', '-o']).toString(), reference);
    // What the app put there itself is never fetched back.
    assert.deepEqual(await s.invoke('refs_copy', { text: 'https://page.example/?notes=1' }), { ok: null });
    assert.deepEqual(await s.invoke('refs_fetch'), {
      err: 'Copy an https:// link first, then press Paste link',
    });
  });
});
