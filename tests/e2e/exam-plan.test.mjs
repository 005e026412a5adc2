// Planning in the real app over a small semester laid around the current week: "Plan my week"
// proposes study blocks for next week's two deadlines and adds them, and the exam plan on the
// Revise page proposes spaced blocks before an exam three weeks out and puts them on the calendar.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

// Runs in the page: a class next Tuesday, two assignments due next week, an exam in three weeks.
const seed = `
  const monday = () => {
    const d = new Date();
    d.setHours(0, 0, 0, 0);
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
    return d;
  };
  const at = (offset, h) => { const d = monday(); d.setDate(d.getDate() + offset); d.setHours(h); return d.toISOString(); };
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events: [{ uid: 'l1', start: at(8, 10), end: at(8, 12), title: 'COMP1000 Lecture', unit: 'COMP1000' }],
    source: { kind: 'file', label: 'week.ics', importedAt: new Date().toISOString() },
  }));
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'm1', unit: 'COMP1000', name: 'Lab report', weight: 30, due: at(9, 17), kind: 'assignment' },
    { id: 'm2', unit: 'MATH1131', name: 'Problem set', weight: 15, due: at(11, 9), kind: 'assignment' },
    { id: 'm3', unit: 'COMP1000', name: 'Final exam', weight: 50, due: at(21, 9), kind: 'exam' },
  ]));
`;

let s;
before(async () => {
  mkdirSync(screens, { recursive: true });
  s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.reload(seed);
  await s.run(`location.hash = '#/calendar'; return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=calendar-page]")');
});
after(async () => {
  await s?.stop();
});

const press = (name, within = 'document') =>
  s.run(
    `const root = ${within};
     const b = [...root.querySelectorAll('button')].find((x) => (x.getAttribute('aria-label') ?? x.textContent) === arguments[0]);
     if (!b || b.disabled) return false; b.click(); return true;`,
    name,
  );
const stored = () =>
  s.eval(`Object.values(JSON.parse(localStorage.getItem('lumora-study-blocks') || '{}')).flat()`);

test('Plan my week proposes blocks for next week and adds them to the calendar', async () => {
  assert.ok(await press('Next week'));
  assert.ok(await press('Plan my week'));
  await s.waitFor('!!document.querySelector("[aria-label=\'Suggested study blocks\']")');
  const region = `document.querySelector("[aria-label='Suggested study blocks']")`;
  const accept = await s.eval(
    `[...${region}.querySelectorAll('button')].map((b) => b.textContent).find((t) => /^Accept all/.test(t))`,
  );
  assert.match(accept, /^Accept all \d+$/);
  writeFileSync(join(screens, 'calendar-plan-my-week.png'), await s.screenshot());
  assert.ok(await press(accept, region));
  await s.waitFor(`!document.querySelector("[aria-label='Suggested study blocks']")`);
  const blocks = await stored();
  const count = Number(accept.replace('Accept all ', ''));
  assert.equal(blocks.length, count);
  assert.ok(blocks.every((b) => b.source === 'week'));
  // Both deadlines get blocks; the exam, due after them, may take places left over.
  const ids = new Set(blocks.map((b) => b.assessmentId));
  assert.ok(ids.has('m1') && ids.has('m2'), [...ids].join(' '));
  await s.waitFor(`document.querySelectorAll('[data-slot=study-block]').length >= ${Math.min(count, 3)}`);
});

test('the exam plan proposes spaced blocks before the exam and puts them on the calendar', async () => {
  await s.run(`location.hash = '#/revise?tab=plan'; return true;`);
  const card = `document.querySelector("section[aria-label='Exam plan']")`;
  await s.waitFor(`!!${card}`);
  assert.ok(
    await s.run(
      `const box = ${card}.querySelector('input[aria-label="Plan for COMP1000 Final exam"]');
       if (!box) return false; box.click(); return true;`,
    ),
  );
  await s.waitFor(`/blocks?, [\\d.]+ hours? from /.test(${card}.textContent)`);
  const summary = await s.eval(
    `${card}.textContent.match(/(\\d+) blocks?, [\\d.]+ hours? from [^,]+, around your classes/)?.[0]`,
  );
  assert.ok(summary, 'the plan has a summary line');
  const planned = Number(summary.split(' ')[0]);
  assert.ok(planned >= 6, summary);
  await press('Skip tour');
  await s.run(`${card}.scrollIntoView(); return true;`);
  writeFileSync(join(screens, 'revise-exam-plan.png'), await s.screenshot());

  assert.ok(await press('Add to calendar', card));
  await s.waitFor(
    `[...${card}.querySelectorAll('button')].some((b) => b.textContent === 'On your calendar' && b.disabled)`,
  );
  const exam = (await stored()).filter((b) => b.source === 'exam');
  assert.equal(exam.length, planned);
  assert.ok(exam.every((b) => b.assessmentId === 'm3' && b.id === `exam:m3:${b.date}`));
  assert.equal(exam[exam.length - 1].title, 'Practice paper under time');
  // The week blocks added before are still there, and no plan block overlaps one of them.
  const all = await stored();
  for (const b of exam)
    for (const w of all.filter((x) => x.source === 'week' && x.date === b.date))
      assert.ok(b.end <= w.start || w.end <= b.start, `${b.id} overlaps ${w.id}`);
});
