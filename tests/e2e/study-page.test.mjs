// The Study page in the real app at the time of a fixture class: it opens on the unit whose
// class is on now (over the unit last studied and the one whose class comes next), offers that
// class, and its Lecture starts the class's session. Pictures go to LUMORA_SCREENSHOTS.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

// Runs in the page: MATH1131's lecture is on now, COMP1000's tutorial comes tomorrow, and
// COMP1000 was studied last.
const seed = `
  const now = new Date();
  const midnight = new Date(now); midnight.setHours(0, 0, 0, 0);
  const lastMinute = new Date(now); lastMinute.setHours(23, 59, 0, 0);
  const start = new Date(Math.max(midnight.getTime(), now.getTime() - 10 * 60000));
  const end = new Date(Math.min(lastMinute.getTime(), now.getTime() + 40 * 60000));
  const tomorrow = new Date(midnight); tomorrow.setDate(tomorrow.getDate() + 1); tomorrow.setHours(9);
  const later = new Date(tomorrow); later.setHours(10);
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events: [
      { uid: 'm1', start: start.toISOString(), end: end.toISOString(), title: 'MATH1131 Lecture', unit: 'MATH1131', where: 'Red Centre' },
      { uid: 'c1', start: tomorrow.toISOString(), end: later.toISOString(), title: 'COMP1000 Tutorial', unit: 'COMP1000', where: 'Online' },
    ],
    source: { kind: 'file', label: 'week.ics', importedAt: now.toISOString() },
  }));
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'a1', unit: 'COMP1000', name: 'Lab report', weight: 10, due: new Date(now.getTime() + 5 * 86400000).toISOString(), kind: 'assignment' },
    { id: 'a2', unit: 'MATH1131', name: 'Problem set', weight: 15, due: new Date(now.getTime() + 3 * 86400000).toISOString(), kind: 'assignment' },
  ]));
  localStorage.setItem('lumora-study-last', 'COMP1000');
`;

let s;
before(async () => {
  mkdirSync(screens, { recursive: true });
  s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.reload(seed);
});
after(async () => {
  await s?.stop();
});

const shoot = async (name) => writeFileSync(join(screens, `${name}.png`), await s.screenshot());

test('at the class time the Study page offers that class and starts its session', async () => {
  await s.run(`location.hash = '#/study'; return true;`);
  await s.waitFor(`location.hash.startsWith('#/study/MATH1131')`);
  await s.waitFor('!!document.querySelector("[data-slot=study-stage]")');
  // The board stands in the week's lecture workspace, in place of the slides.
  assert.equal(
    await s.eval(
      `!!document.querySelector('[data-testid=lecture-session] section[aria-label="Class document"] [data-slot=study-stage]')`,
    ),
    true,
  );
  const board = await s.eval(`({
    card: document.querySelector('[data-slot=week-card]')?.getAttribute('aria-label') ?? '',
    unit: document.querySelector('[data-slot=study-page] nav button[aria-haspopup=menu]')?.getAttribute('aria-label') ?? '',
    modes: [...document.querySelectorAll('[role=group][aria-label="Ways to study"] button')].map((b) => b.textContent),
  })`);
  assert.match(board.card, /^Week \d+ of 13\. Lecture on now$/);
  assert.equal(board.unit, 'Unit: MATH1131');
  assert.equal(board.modes.length, 8);
  assert.match(board.modes[4], /^AssignmentProblem set · in 3 days$/);
  // The welcome tour would stand in front of the picture.
  await s.run(
    `[...document.querySelectorAll('button')].find((b) => b.textContent === 'Skip tour')?.click(); return true;`,
  );
  await s.waitFor(`![...document.querySelectorAll('button')].some((b) => b.textContent === 'Skip tour')`);
  // The tour's callout fades out first.
  await new Promise((r) => setTimeout(r, 800));
  await shoot('study-board');

  const week = Number(/Week (\d+)/.exec(board.card)[1]);
  await s.run(`document.querySelector('[data-mode=lecture]').click(); return true;`);
  await s.waitFor(`location.hash === '#/study/MATH1131?week=${week}&mode=lecture'`);
  await s.waitFor(`!!document.querySelector('textarea[aria-label="My notes"]')`);
  // The address changes at once; the page it names is drawn when the router next renders.
  await s.waitFor(`!document.querySelector('[data-slot=study-stage]')`);
  assert.equal(
    await s.eval(`document.querySelector('[data-testid=lecture-session] h1')?.textContent`),
    `Week ${week} lecture, MATH1131`,
  );
  await s.run(`
    const field = document.querySelector('textarea[aria-label="My notes"]');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, 'Limits first.');
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return true;
  `);
  await s.waitFor(`(localStorage.getItem('lumora-notes') ?? '').includes('Limits first.')`);
  await shoot('study-lecture');

  // Talk with Vessa puts the spoken practice beside the notes.
  const talkTab = `[...document.querySelectorAll('[role=group][aria-label="What you are studying"] button')].find((b) => b.textContent === 'Talk with Vessa')`;
  await s.waitFor(`!!${talkTab}`);
  await s.run(`${talkTab}.click(); return true;`);
  await s.waitFor(`location.hash === '#/study/MATH1131?week=${week}&mode=talk'`);
  await s.waitFor(
    `!!document.querySelector('section[aria-label="Class document"] section[aria-label="Talk with Vessa"]')`,
  );
  await shoot('study-talk');

  // A week under the unit's address hands over to the Study page, in the stream it names.
  await s.run(`location.hash = '#/units/COMP1000/weeks/2?stream=tutorial'; return true;`);
  await s.waitFor(`location.hash === '#/study/COMP1000?week=2&mode=tutorial'`);
  await s.waitFor(`!!document.querySelector('textarea[aria-label="My attempt"]')`);
  await shoot('study-tutorial');

  // Today's glance tiles, the cards due among them, sit above its cards.
  await s.run(`location.hash = '#/today'; return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=today-page]")');
  await s.waitFor(`document.querySelectorAll('[data-slot=glance-tile]').length > 0`);
  await shoot('today-tiles');

  // Back on the Study page the lecture reads as started.
  await s.run(`location.hash = '#/study/MATH1131?week=${week}'; return true;`);
  await s.waitFor(`/notes started/.test(document.querySelector('[data-mode=lecture]')?.textContent ?? '')`);
});
