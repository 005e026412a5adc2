// Notes changed behind the app's back, as another editor or a sync client changes them: a note
// written, renamed and removed in the notes folder on disk shows so in the unit's Notes view of
// the real app within a few seconds, with no reload and the list as the student left it.
import assert from 'node:assert/strict';
import { renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { notesHome, Session } from './webdriver.mjs';

let s;
let notes;

before(async () => {
  let home;
  ({ home, notes } = notesHome({
    'COMP1000/_unit.md': '# COMP1000\n',
    'COMP1000/Notes/Stacks.md': '# Stacks\n\nPush and pop.\n',
  }));
  s = await Session.start({ home });
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.reload(`
    localStorage.setItem('lumora-tour', JSON.stringify({ version: 1, how: 'skipped', at: new Date().toISOString() }));
    localStorage.setItem('lumora-manual', JSON.stringify([
      { id: 'm1', unit: 'COMP1000', name: 'Essay', weight: 40, due: new Date(Date.now() + 864e5).toISOString(), kind: 'assignment' },
    ]));
    location.hash = '#/units/COMP1000/notes';
  `);
  await s.waitForText('Stacks');
});
after(async () => {
  await s?.stop();
});

const listed = () =>
  s.eval(
    `[...document.querySelector('section[aria-label="Other notes"]').querySelectorAll('a')].map((a) => a.textContent)`,
  );

/** Waits for the list to read `titles`, and answers how long that took. */
async function until(titles) {
  const start = Date.now();
  for (;;) {
    const now = await listed();
    if (JSON.stringify(now) === JSON.stringify(titles)) return Date.now() - start;
    if (Date.now() - start > 5000)
      assert.fail(`the list read ${JSON.stringify(now)}, not ${JSON.stringify(titles)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("a note written, renamed and removed on disk shows so in the unit's Notes view, without a reload", async () => {
  await s.fill('input[aria-label="Filter notes"]', 's');
  await s.run(`window.__sameDocument = true; return true;`);
  const dir = join(notes, 'COMP1000', 'Notes');

  // No heading, so the file's name is its title.
  writeFileSync(join(dir, 'Queues.md'), 'First in, first out.\n');
  const written = await until(['Queues', 'Stacks']);
  renameSync(join(dir, 'Queues.md'), join(dir, 'Deques.md'));
  const renamed = await until(['Deques', 'Stacks']);
  writeFileSync(join(dir, 'Stacks.md'), '# Stacks and heaps\n\nPush, pop, sift.\n');
  const edited = await until(['Deques', 'Stacks and heaps']);
  rmSync(join(dir, 'Deques.md'));
  const removed = await until(['Stacks and heaps']);

  // Each well inside the index's 15 seconds; the page and its filter are the ones left.
  console.log(`seen after ${[written, renamed, edited, removed].join(', ')} ms`);
  assert.equal(await s.eval('window.__sameDocument === true'), true);
  assert.equal(await s.eval(`document.querySelector('input[aria-label="Filter notes"]').value`), 's');
});
