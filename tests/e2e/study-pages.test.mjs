// Calendar and Today in the real app over a small semester laid around the current week: the
// week grid, its popovers and the month view, and Today's sections. Pictures of each page go to
// LUMORA_SCREENSHOTS (a temporary folder by default) for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

// Runs in the page: classes on Monday and Wednesday of this week, two deadlines, a study block.
const seed = `
  const pad = (n) => String(n).padStart(2, '0');
  const day = (offset) => {
    const d = new Date();
    d.setHours(0, 0, 0, 0);
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7) + offset);
    return d;
  };
  const at = (offset, h, m = 0) => { const d = day(offset); d.setHours(h, m); return d.toISOString(); };
  const ymd = (d) => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  const events = [
    { uid: 'l1', start: at(0, 9), end: at(0, 11), title: 'COMP1000 Lecture', unit: 'COMP1000', where: 'Quenby Hall, Theatre 2' },
    { uid: 't1', start: at(2, 14), end: at(2, 15), title: 'COMP1000 Tutorial', unit: 'COMP1000', where: 'Online via Zoom' },
  ];
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events, source: { kind: 'file', label: 'week.ics', importedAt: new Date().toISOString() },
  }));
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'm1', unit: 'COMP1000', name: 'Lab report', weight: 10, due: at(3, 17), kind: 'assignment' },
    { id: 'm2', unit: 'MATH1131', name: 'Problem set', weight: 15, due: at(4, 9), kind: 'assignment' },
  ]));
  localStorage.setItem('lumora-study-blocks', JSON.stringify({
    COMP1000: [{ id: 'w1', date: ymd(day(1)), start: '16:00', end: '17:30', unit: 'COMP1000',
      title: 'Prep Lab report', why: 'Due in 2 days', source: 'week', assessmentId: 'm1' }],
  }));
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

test('Calendar shows the week with its classes, deadline chips and study block, and the month', async () => {
  await s.run(`location.hash = '#/calendar'; return true;`);
  await s.waitFor('document.querySelectorAll("[data-slot=class-block]").length === 2');
  const week = await s.eval(`({
    chips: [...document.querySelectorAll('[data-slot=deadline-chip]')].map((c) => c.textContent),
    blocks: [...document.querySelectorAll('[data-slot=study-block]')].map((b) => b.textContent),
    summary: document.querySelector('[data-slot=timetable-summary-text]')?.textContent ?? '',
  })`);
  assert.deepEqual(week.chips, ['COMP1000 Lab report', 'MATH1131 Problem set']);
  // 90 minutes is 67 px: tall enough for the kind and start, not for the range.
  assert.match(week.blocks[0], /^COMP1000Prep Lab reportStudy · 16:00/);
  assert.match(week.summary, /^Imported week\.ics · 2 classes/);
  await shoot('calendar-week');

  await s.run(`document.querySelector('[data-slot=class-block]').click(); return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=calendar-popover]")');
  const pop = await s.eval(`document.querySelector('[data-slot=calendar-popover]').textContent`);
  assert.match(pop, /Quenby Hall, Theatre 2/);
  assert.match(pop, /Open in Maps/);
  await shoot('calendar-class-popover');
  await s.run(
    `document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`,
  );

  await s.run(
    `[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === 'Month').click(); return true;`,
  );
  await s.waitFor('!!document.querySelector("[data-slot=month-grid]")');
  const cells = await s.eval(`document.querySelectorAll('[data-slot=month-grid] [role=gridcell]').length`);
  assert.ok(cells >= 28 && cells % 7 === 0, `${cells} cells`);
  await shoot('calendar-month');
});

test('Today shows next up, the semester and what is due this week', async () => {
  await s.run(`location.hash = '#/today'; return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=today-page]")');
  const regions = await s.eval(
    `[...document.querySelectorAll('[data-slot=today-page] section[aria-label]')].map((r) => r.getAttribute('aria-label'))`,
  );
  assert.deepEqual(regions, ['Next up', 'This semester', 'Due in the next 7 days', 'What changed']);
  const due = await s.eval(
    `document.querySelector('section[aria-label="Due in the next 7 days"]').textContent`,
  );
  assert.match(due, /Problem set/);
  await shoot('today');
});

test("Today's layout is kept when the page loads again", async () => {
  await s.run(`location.hash = '#/today'; return true;`);
  await s.waitFor('!!document.querySelector("[data-slot=today-page]")');
  const press = (name) =>
    s.run(
      `const b = [...document.querySelectorAll('button')].find((x) => (x.getAttribute('aria-label') ?? x.textContent) === arguments[0]);
       if (!b) return false; b.click(); return true;`,
      name,
    );
  assert.ok(await press('Edit layout'));
  await s.waitFor(
    `[...document.querySelectorAll('button')].some((b) => b.textContent === 'Move What changed earlier')`,
  );
  assert.ok(await press('Move What changed earlier'));
  assert.ok(await press('Hide This semester'));
  // The mark goes with the old document, so the wait cannot pass on the page being unloaded.
  await s.run('window.__beforeReload = true; location.reload(); return true;');
  const regionsText = `[...document.querySelectorAll('[data-slot=today-page] section[aria-label]')].map((r) => r.getAttribute('aria-label')).join('|')`;
  await s
    .waitFor(`!window.__beforeReload && ${regionsText} === 'Next up|What changed|Due in the next 7 days'`)
    .catch(() => {});
  const regions = await s.eval(
    `[...document.querySelectorAll('[data-slot=today-page] section[aria-label]')].map((r) => r.getAttribute('aria-label'))`,
  );
  assert.deepEqual(regions, ['Next up', 'What changed', 'Due in the next 7 days']);
  await shoot('today-own-layout');
  assert.ok(await press('Edit layout'));
  await s.waitFor(`[...document.querySelectorAll('button')].some((b) => b.textContent === 'Reset')`);
  assert.ok(await press('Reset'));
  await s.waitFor(
    `[...document.querySelectorAll('[data-slot=today-page] section[aria-label]')].map((r) => r.getAttribute('aria-label')).join('|') === 'Next up|This semester|Due in the next 7 days|What changed'`,
  );
});
