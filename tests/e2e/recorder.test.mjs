import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Session, appDataDir, freshHome } from './webdriver.mjs';

const goForward = '/usr/share/pocketsphinx/test/data/goforward.raw';

function notesIn(dir) {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name.endsWith('.md')) out.push(join(entry.parentPath, entry.name));
  }
  return out;
}

async function eventually(check, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('recording from the pill in the real app', () => {
  const home = freshHome();
  const notes = join(home.HOME, 'Documents', 'Lumora');
  let s;

  before(async () => {
    mkdirSync(notes, { recursive: true });
    mkdirSync(appDataDir(home), { recursive: true });
    writeFileSync(join(appDataDir(home), 'settings.json'), JSON.stringify({ vaultPath: notes }));
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('a lecture recorded from the pill ends in its week note with the transcript, and its audio plays', async () => {
    // One unit the student takes, from an assessment of their own.
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 20000);
    await s.reload(`
      localStorage.setItem('lumora-manual', JSON.stringify([
        { id: 'manual:e2e', unit: 'ABCD1234', name: 'Essay', kind: 'assignment', due: '2027-03-19T01:00:00.000Z', weight: 20 },
      ]));
    `);
    assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), { ok: null });
    await s.waitFor(`document.querySelector('button[aria-label="Record"]') !== null`, 20000);
    await s.eval(`document.querySelector('button[aria-label="Record"]').click()`);
    await s.waitFor(`document.querySelector('[role="group"][aria-label="Recording"]') !== null`, 20000);

    // Say what it is: a lecture of ABCD1234 in week 3.
    await s.eval(`document.querySelector('[title="Change what this is"]').click()`);
    await s.waitFor(
      `[...document.querySelectorAll('input[type="radio"]')].some((r) => r.parentElement.textContent === 'Lecture')`,
    );
    await s.eval(
      `[...document.querySelectorAll('input[type="radio"]')].find((r) => r.parentElement.textContent === 'Lecture').click()`,
    );
    await s.waitFor(`[...document.querySelectorAll('select option')].some((o) => o.value === 'ABCD1234')`);
    await s.eval(`(() => {
      const select = [...document.querySelectorAll('select')].find((e) => [...e.options].some((o) => o.value === 'ABCD1234'));
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'ABCD1234');
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    })()`);
    await s.waitFor(`document.querySelector('input[inputmode="numeric"]') !== null`);
    await s.eval(`(() => {
      const week = document.querySelector('input[inputmode="numeric"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(week, '3');
      week.dispatchEvent(new Event('input', { bubbles: true }));
      return true;
    })()`);

    // The note is written while recording, in the week's lecture folder, and the words reach it.
    const folder = join(notes, 'ABCD1234', 'Lectures', 'Week 03');
    const path = await eventually(() => {
      try {
        return notesIn(folder).find((p) => /\[\d\d:\d\d:\d\d\] .*forward/.test(readFileSync(p, 'utf8')));
      } catch {
        return undefined;
      }
    }, 30000);
    assert.deepEqual(notesIn(notes), [path]);
    await s.eval(
      `[...document.querySelectorAll('[aria-label="Recording"] button')].find((b) => b.textContent === 'Stop').click()`,
    );
    await s.waitFor(
      `document.querySelector('[role="status"]')?.textContent.startsWith('Saved to ABCD1234, Week 03.')`,
      15000,
    );

    const note = readFileSync(path, 'utf8');
    assert.match(relative(notes, path), /^ABCD1234\/Lectures\/Week 03\/recording-\d{4}-\d\d-\d\d-\d{4}\.md$/);
    assert.match(
      note,
      /^---\ntags: \[lumora, recording, lecture\]\nkind: recording\nrecording_kind: lecture\n/,
    );
    for (const line of ['unit: ABCD1234', 'week: 3', 'title: "ABCD1234 Lecture"']) {
      assert.ok(note.split('\n').includes(line), line);
    }
    const id = /^recording: (rec-\d{8}-\d{6})$/m.exec(note)?.[1];
    assert.ok(id, note);
    assert.match(note, /^duration_s: \d+$/m);
    assert.match(note, /\n# ABCD1234 Lecture, Week 3\n\n## Transcript\n\n\[00:00:\d\d\] [a-z ]*forward/);

    // Open leads to the note in the notes library.
    const href = await s.eval(`document.querySelector('[role="status"] a')?.getAttribute('href')`);
    assert.ok(href?.startsWith('#/brain?'), href);
    assert.ok(decodeURIComponent(href).replace(/\+/g, ' ').includes(relative(notes, path)), href);
    await s.eval(`document.querySelector('[role="status"] a').click()`);
    await s.waitFor(`location.hash.startsWith('#/brain')`);
    await s.waitFor(`document.querySelector('main')?.textContent.includes('go forward')`, 15000);

    // The note page offers its audio: the chunk list read, the total shown, lines that play from
    // their time. Xvfb has no sound server to play through, so the web view's own decoder is
    // asked to decode the first chunk instead.
    await s.waitFor(`!!document.querySelector('[aria-label="Recording audio"]')`, 15000);
    assert.ok(
      await s.eval(
        `[...document.querySelectorAll('button')].some((b) => b.textContent === 'Play from here')`,
      ),
    );
    assert.ok(
      await s.eval(
        `[...document.querySelectorAll('[aria-label="Recording audio"] button')].some((b) => b.textContent === 'Play')`,
      ),
    );
    assert.notEqual(
      await s.eval(`document.querySelector('[aria-label="Recording audio"] .num:last-of-type')?.textContent`),
      '0:00',
    );

    // Its audio is kept beside it and read chunk by chunk.
    const list = (await s.invoke('recording_chunks', { id })).ok;
    assert.equal(list.live, false);
    assert.ok(list.chunks.length >= 1, JSON.stringify(list));
    const bytes = await s.run(
      `const b = await window.__LUMORA_IPC__.invoke('recording_chunk', { id: arguments[0], index: 0 });
       return new Uint8Array(b).length;`,
      id,
    );
    assert.ok(bytes > 1000, String(bytes));
    const decoded = await s.run(
      `const b = await window.__LUMORA_IPC__.invoke('recording_chunk', { id: arguments[0], index: 0 });
       const audio = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(b instanceof ArrayBuffer ? b : new Uint8Array(b).buffer);
       return audio.duration;`,
      id,
    );
    assert.ok(decoded > 0.5, String(decoded));
    const file = join(appDataDir(home), 'recordings', id, list.chunks[0].file);
    execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'null', '-']);
  });
});

function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

describe('quitting in the middle of a recording from the pill', () => {
  const home = freshHome();
  const notes = join(home.HOME, 'Documents', 'Lumora');
  let s;
  before(async () => {
    mkdirSync(notes, { recursive: true });
    mkdirSync(appDataDir(home), { recursive: true });
    writeFileSync(join(appDataDir(home), 'settings.json'), JSON.stringify({ vaultPath: notes }));
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('waits until the note is filed, then quits', async () => {
    assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), { ok: null });
    await s.waitFor(`document.querySelector('button[aria-label="Record"]') !== null`, 20000);
    await s.eval(`document.querySelector('button[aria-label="Record"]').click()`);
    const path = await eventually(() => {
      try {
        return notesIn(join(notes, 'Recordings')).find((p) => /\] .*forward/.test(readFileSync(p, 'utf8')));
      } catch {
        return undefined;
      }
    }, 30000);
    const pid = (await s.invoke('test_pid')).ok;
    const asked = Date.now();
    await s.invoke('test_exit', {});
    await eventually(() => !alive(pid), 8000);
    // The main window answered: no four-second wait for a page that never says it is done.
    assert.ok(Date.now() - asked < 3900, `quit took ${Date.now() - asked} ms`);
    const note = readFileSync(path, 'utf8');
    const id = /^recording: (rec-\d{8}-\d{6})$/m.exec(note)?.[1];
    assert.ok(id, note);
    assert.match(note, /^duration_s: [1-9]\d*$/m);
    const meta = JSON.parse(readFileSync(join(appDataDir(home), 'recordings', id, 'meta.json'), 'utf8'));
    assert.ok(meta.chunks.length >= 1, JSON.stringify(meta));
  });
});
