// The Revise page in the real app over a small deck in the notes folder: the assistant's cards wait
// for approval, today's cards are reviewed by keyboard, the schedules move on, and the address
// brings the same view back after a reload. The Practice tab makes a paper from the note headings
// (no AI provider is set up here) and a missed question counts in the Coverage tab.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { studySetNote } from './fixtures/noteFiles.mjs';
import { notesHome, Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');
const { home } = notesHome({
  'BIOL1010/Revise/week-03-osmosis.md': studySetNote('Week 03 osmosis', [
    ['What is osmosis?', 'Water moving across a membrane towards more solute.'],
    ['What does hypertonic mean?', 'More solute outside the cell.'],
  ]),
  'BIOL1010/Revise/membranes.md': studySetNote(
    'Membranes',
    [['What is a lipid bilayer?', 'Two layers of phospholipids.']],
    true,
  ),
  'BIOL1010/Lectures/Week 02/notes.md':
    '# Membranes\n\nA membrane is a lipid bilayer.\n\n## Transport proteins\n\nChannels and carriers.\n',
});

let s;
before(async () => {
  mkdirSync(screens, { recursive: true });
  s = await Session.start({ home });
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.run(`location.hash = '#/revise'; return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=revise-page]")');
});
after(async () => {
  await s?.stop();
});

const press = (name) =>
  s.run(
    `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
     if (!b || b.disabled) return false; b.click(); return true;`,
    name,
  );
const schedules = () => s.eval(`JSON.parse(localStorage.getItem('lumora-revise-sr') || '{}')`);
const text = (selector) => s.eval(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

test("the assistant's card is approved, then today's cards are reviewed by keyboard and move on", async () => {
  await s.waitFor(`document.body.textContent.includes('Cards to approve')`);
  await s.waitFor(`document.body.textContent.includes('2 cards due today')`);
  await press('Skip tour');
  assert.ok(await press('Approve'));
  await s.waitFor(`document.body.textContent.includes('3 cards due today')`);
  writeFileSync(join(screens, 'revise-cards.png'), await s.screenshot());

  assert.ok(await press('Start review'));
  await s.waitFor('!!document.querySelector("section[aria-label=Review]")');
  assert.match(await s.eval('location.hash'), /^#\/revise\?review=1$/);
  const day = await s.today();
  const fronts = [];
  for (const [reveal, grade] of [
    [' ', '3'],
    ['\uE007', '1'],
    [' ', '4'],
  ]) {
    const front = await text('[data-slot=review-front]');
    fronts.push(front);
    // A grade key before the answer shows does nothing.
    await s.keys(grade);
    assert.equal(await text('[data-slot=review-back]'), null);
    await s.keys(reveal);
    await s.waitFor('!!document.querySelector("[data-slot=review-back]")');
    if (fronts.length === 1) writeFileSync(join(screens, 'revise-review.png'), await s.screenshot());
    await s.keys(grade);
    await s.waitFor(
      `document.querySelector('[data-slot=review-front]')?.textContent !== ${JSON.stringify(front)}`,
    );
  }
  assert.equal(new Set(fronts).size, 3);
  await s.waitFor(`document.body.textContent.includes('3 reviewed. That is everything due today.')`);

  // Every card is due after today now: Again tomorrow, Good and Easy later.
  const stored = Object.values(await schedules());
  assert.equal(stored.length, 3);
  assert.ok(
    stored.every((x) => x.due > day),
    JSON.stringify(stored),
  );
  // Keys 1, 3 and 4 are Again, Good and Easy.
  assert.deepEqual(stored.map((x) => x.lastGrade).sort(), [1, 4, 5]);

  // The address keeps the review across a reload; with nothing due it says so.
  await s.reload('', `document.body.textContent.includes('Nothing is due right now.')`);
  await s.keys('\uE00C');
  await s.waitFor(`location.hash === '#/revise'`);
  await s.waitFor(`document.body.textContent.includes('Nothing due today')`);
});

const openTab = (name) =>
  s.run(
    `const t = [...document.querySelectorAll('[role=tab]')].find((x) => x.textContent === arguments[0]);
     if (!t) return false; t.click(); return true;`,
    name,
  );
const answeredWrong = `[...document.querySelectorAll('[data-slot=stat]')].find((x) => x.firstChild?.textContent === 'Answered wrong')?.children[1]?.textContent`;

test('a paper from the note headings is marked on the Practice tab and the miss counts in Coverage', async () => {
  // A deadline gives the student the unit.
  await s.reload(
    `localStorage.setItem('lumora-manual', JSON.stringify([
       { id: 'm1', unit: 'BIOL1010', name: 'Final exam', weight: 50, due: new Date(Date.now() + 30 * 864e5).toISOString(), kind: 'exam' },
     ]));
     location.hash = '#/revise?unit=BIOL1010&tab=coverage';`,
    `!!(${answeredWrong})`,
  );
  const before = Number(await s.eval(answeredWrong));

  assert.ok(await openTab('Practice'));
  await s.waitFor('!!document.querySelector("[data-slot=practice-maker]")');
  await press('Skip tour');
  await press('Whole unit');
  await s.waitFor(`document.body.textContent.includes('1 note, ')`);
  assert.ok(await press('Make questions'));
  await s.waitFor('document.querySelectorAll("[data-slot=practice-question]").length === 2');
  assert.match(
    await text('[data-slot=practice-question]'),
    /Explain membranes\. Define the terms you use and give one example from the unit\./,
  );
  assert.ok(await press('Show answer'));
  assert.ok(await press('Missed it'));
  await s.waitFor(
    `document.querySelector('[data-slot=practice-status]')?.textContent === '1 of 2 marked, 1 missed in Week 02'`,
  );
  writeFileSync(join(screens, 'revise-practice.png'), await s.screenshot());

  assert.ok(await openTab('Coverage'));
  await s.waitFor(`location.hash === '#/revise?unit=BIOL1010&tab=coverage'`);
  await s.waitFor(`${answeredWrong} === '${before + 1}'`);
});
