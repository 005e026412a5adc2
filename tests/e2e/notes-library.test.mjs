// Importing old notes in the real app and finding them again in Brain: files picked into the
// import panel land in the notes folder on disk exactly where the preview said, and each one can
// then be read, renamed and deleted from its shelf.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, notesHome, Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens', 'brain');

describe('notes import and the library in the real app', () => {
  let s;
  let notes;

  before(async () => {
    let home;
    ({ home, notes } = notesHome({ 'Welcome.md': '# Welcome\n\nStart here.\n' }));
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  const clickButton = (text) =>
    s.run(
      `const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === arguments[0] && !e.disabled);
       if (!b) return false; b.click(); return true;`,
      text,
    );

  test('an import lands where the preview said, and each note is read, renamed and deleted', async () => {
    await s.run(`location.hash = '#/brain'; return true;`);
    await s.waitForText('Welcome');
    assert.ok(await clickButton('Import notes'));
    await s.waitForText('Choose files or a whole folder');
    // The files as the picker hands them over; the page builds them, since a native chooser
    // cannot be driven.
    await s.run(`
      const input = document.querySelector('[data-testid="import-files"]');
      const dt = new DataTransfer();
      const add = (name, text) => dt.items.add(new File([text], name, { lastModified: 1767225600000 }));
      add('COMP1000 Week 3 lecture.txt', 'Stacks and queues');
      add('COMP1000 essay plan.md', '# Essay plan\\n\\nArgue the point.\\n');
      add('ideas.md', '# Ideas\\n\\nA thing to look up.\\n');
      add('.DS_Store', 'x');
      input.files = dt.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`);
    await s.waitForText('Needs a unit');
    await s.waitForText('1 file left out');
    // The file with no unit code goes nowhere until the student says so.
    await s.run(`
      const select = document.querySelector('select[aria-label="Unit for ideas.md"]');
      const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
      set.call(select, '\\u0000none');
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`);
    await s.waitForText('no unit, as you chose');
    const preview = await s.eval(
      `Object.fromEntries([...document.querySelectorAll('li[data-path]')].map((li) => [li.dataset.path, li.querySelector('[data-testid=destination]').textContent]))`,
    );
    assert.deepEqual(preview, {
      'COMP1000 Week 3 lecture.txt':
        'COMP1000/Lectures/Week 03/Imported - COMP1000 Week 3 lecture.md, as a note',
      'COMP1000 essay plan.md': 'COMP1000/Notes/Imported/COMP1000 essay plan.md',
      'ideas.md': 'Notes/Imported/ideas.md',
    });
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'import-preview.png'), await s.screenshot());
    assert.ok(await clickButton('Import 3'));
    await s.waitForText('3 files imported');
    const lecture = readFileSync(
      join(notes, 'COMP1000/Lectures/Week 03/Imported - COMP1000 Week 3 lecture.md'),
      'utf8',
    );
    assert.match(
      lecture,
      /^---\ntags: \[note, tavelo, import, comp1000\]\nsource: "COMP1000 Week 3 lecture.txt"\nimported: \d{4}-\d{2}-\d{2}\nunit: COMP1000\nweek: 3\n---\n/,
    );
    assert.ok(lecture.endsWith('Stacks and queues\n'));
    assert.equal(
      readFileSync(join(notes, 'COMP1000/Notes/Imported/COMP1000 essay plan.md'), 'utf8'),
      '# Essay plan\n\nArgue the point.\n',
    );
    assert.ok(existsSync(join(notes, 'Notes/Imported/ideas.md')));
    assert.ok(existsSync(join(notes, 'COMP1000/_unit.md')), 'the unit layout is made for the import');
    assert.ok(await clickButton('Close'));

    // The unit's shelf holds both of its notes; the loose one waits on To sort.
    await s.waitFor(
      `[...document.querySelectorAll('nav[aria-label=Shelves] button')].some((b) => b.textContent.startsWith('COMP1000'))`,
      15000,
    );
    await s.run(
      `[...document.querySelectorAll('nav[aria-label=Shelves] button')].find((b) => b.textContent.startsWith('COMP1000')).click(); return true;`,
    );
    await s.waitFor(
      `!!document.querySelector('[data-path="COMP1000/Notes/Imported/COMP1000 essay plan.md"]')`,
    );
    await s.waitFor(
      `!!document.querySelector('[data-path="COMP1000/Lectures/Week 03/Imported - COMP1000 Week 3 lecture.md"]')`,
    );
    await s.run(
      `[...document.querySelectorAll('nav[aria-label=Shelves] button')].find((b) => b.textContent.startsWith('To sort')).click(); return true;`,
    );
    await s.run(`document.querySelector('[data-path="Notes/Imported/ideas.md"]').click(); return true;`);
    await s.waitForText('A thing to look up.');

    assert.ok(await clickButton('Rename'));
    await s.run(`
      const input = document.getElementById('brain-rename');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      set.call(input, 'Ideas to chase');
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.form.requestSubmit();
      return true;`);
    await s.waitForText('Renamed to Ideas to chase');
    assert.ok(!existsSync(join(notes, 'Notes/Imported/ideas.md')));
    assert.equal(
      readFileSync(join(notes, 'Notes/Imported/Ideas to chase.md'), 'utf8'),
      '# Ideas\n\nA thing to look up.\n',
    );

    await s.waitFor(`document.querySelector('article')?.dataset.path === 'Notes/Imported/Ideas to chase.md'`);
    assert.ok(await clickButton('Delete'));
    await s.waitForText('is removed from your notes folder');
    assert.ok(await clickButton('Delete note'));
    await s.waitForText('Deleted Ideas');
    assert.ok(!existsSync(join(notes, 'Notes/Imported/Ideas to chase.md')));
    assert.ok(existsSync(join(notes, 'Welcome.md')), 'nothing else is touched');
  });
});

describe('deleting a recording note in the real app', () => {
  const id = 'rec-20260316-090000';
  const note = 'ABCD1234/Lectures/Week 03/recording-2026-03-16-0900.md';
  const text = `---\nkind: recording\nrecording_kind: lecture\nunit: ABCD1234\nrecording: ${id}\n---\n\n# ABCD1234 Lecture\n\n## Transcript\n\n[00:00:02] welcome back\n`;

  /** Opens the note and deletes it, answering what the toast said. */
  async function deleteIn(home, notes) {
    const s = await Session.start({ home });
    try {
      await s.run(`location.hash = '#/brain?note=' + encodeURIComponent(arguments[0]); return true;`, note);
      await s.waitForText('welcome back');
      await s.run(
        `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Delete').click(); return true;`,
      );
      await s.waitForText('This also deletes its audio.');
      await s.run(
        `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Delete note').click(); return true;`,
      );
      await s.waitForText('Deleted ABCD1234 Lecture');
      assert.ok(!existsSync(join(notes, note)), 'the note is deleted');
      return await s.eval(
        `[...document.querySelectorAll('[role=status]')].map((e) => e.textContent).find((t) => t.startsWith('Deleted')) ?? ''`,
      );
    } finally {
      await s.stop();
    }
  }

  function homeWithNote() {
    const { home, notes } = notesHome({ [note]: text });
    return { home, notes, data: appDataDir(home) };
  }

  test('its audio goes with it, and audio that cannot be removed is not claimed as deleted', async () => {
    const ok = homeWithNote();
    mkdirSync(join(ok.data, 'recordings', id), { recursive: true });
    writeFileSync(
      join(ok.data, 'recordings', id, 'meta.json'),
      JSON.stringify({ id, startedAt: 1, chunks: [] }),
    );
    assert.equal(await deleteIn(ok.home, ok.notes), 'Deleted ABCD1234 Lecture');
    assert.ok(!existsSync(join(ok.data, 'recordings', id)), 'the audio is deleted');

    // A file where the recordings folder should be: the audio's folder cannot be removed.
    const stuck = homeWithNote();
    writeFileSync(join(stuck.data, 'recordings'), 'not a folder');
    assert.equal(
      await deleteIn(stuck.home, stuck.notes),
      'Deleted ABCD1234 Lecture. The audio could not be removed.',
    );
  });
});
