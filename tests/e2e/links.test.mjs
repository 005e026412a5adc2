// Every link of every page in the real app leads to a page: none lands on the fallback route
// (which sends an unknown address to Today) or only changes the address. The walk starts from
// the pages a student reaches from the sidebar and follows what it finds one level down.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

// Runs in the page: one unit with classes this week and two deadlines, as a new student has.
const seed = `
  const day = (offset, h) => {
    const d = new Date();
    d.setHours(h, 0, 0, 0);
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7) + offset);
    return d.toISOString();
  };
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events: [
      { uid: 'l1', start: day(0, 9), end: day(0, 11), title: 'Lecture', unit: 'COMP1000', where: 'Quenby Hall' },
      { uid: 't1', start: day(2, 14), end: day(2, 15), title: 'Tutorial', unit: 'COMP1000', where: 'Online' },
    ],
    source: { kind: 'file', label: 'week.ics', importedAt: new Date().toISOString() },
  }));
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'm1', unit: 'COMP1000', name: 'Lab report', weight: 10, due: day(3, 17), kind: 'assignment' },
    { id: 'm2', unit: 'COMP1000', name: 'Final exam', weight: 50, due: day(40, 9), kind: 'exam' },
  ]));
`;

const starts = [
  '/today',
  '/calendar',
  '/deadlines',
  '/units',
  '/units/COMP1000',
  '/units/COMP1000/weeks',
  '/units/COMP1000/weeks/3',
  '/units/COMP1000/assessments',
  `/units/COMP1000/assessments/${encodeURIComponent('COMP1000/Assignments/Lab report')}`,
  '/units/COMP1000/files',
  '/units/COMP1000/notes',
  '/study/COMP1000',
  '/study/COMP1000?mode=exam',
  '/study/COMP1000?mode=assignment',
  '/brain',
  '/revise',
  '/revise?tab=practice',
  '/revise?tab=plan',
  '/revise?tab=coverage',
  '/settings/connections',
  '/settings/general',
  '/settings/vessa',
  '/settings/ai',
  '/settings/memory',
  '/settings/privacy',
  '/settings/help',
];

let s;
before(async () => {
  s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.reload(seed);
});
after(async () => {
  await s?.stop();
});

const pathOf = (hash) => decodeURIComponent(hash.replace(/^#/, '').split('?')[0]);

// A unit's week is studied on the Study page: its address under the unit hands over to it. The
// Study page itself opens on one of the student's units.
const landsOn = (to, landed) => {
  const week = /^\/units\/([^/]+)\/weeks\/\d+$/.exec(to);
  if (week) return landed === `/study/${week[1]}`;
  if (to === '/study') return /^\/study\/[^/]+$/.test(landed);
  return landed === to;
};

/** Goes to a route and answers where the window is once the router has settled. */
async function visit(to) {
  await s.run(`location.hash = arguments[0]; return true;`, `#${to}`);
  let last = '';
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 60));
    const now = await s.eval('location.hash');
    if (now === last) return now;
    last = now;
  }
  return last;
}

const linksHere = () =>
  s.eval(
    `[...new Set([...document.querySelectorAll('a[href^="#/"]')].map((a) => a.getAttribute('href').slice(1)))]`,
  );

test('every link on every page opens a page', async () => {
  const checked = new Map();
  const dead = [];
  for (const start of starts) {
    const at = await visit(start);
    assert.ok(landsOn(pathOf(`#${start}`), pathOf(at)), `${start} itself is a page, not ${at}`);
    for (const to of await linksHere()) {
      if (checked.has(to)) continue;
      const landed = await visit(to);
      checked.set(to, landed);
      if (!landsOn(pathOf(`#${to}`), pathOf(landed))) dead.push(`${start}: ${to} → ${landed}`);
      await visit(start);
    }
  }
  assert.ok(checked.size > 20, `only ${checked.size} links found`);
  assert.deepEqual(dead, []);
});

test('Start on the next deadline opens a page and leaves no dead end', async () => {
  await visit('/deadlines');
  await s.waitFor(`!!document.querySelector('section[aria-label="Next due"] button')`);
  await s.run(`document.querySelector('section[aria-label="Next due"] button').click(); return true;`);
  await s.waitFor(`location.hash.startsWith('#/units/COMP1000/assessments')`);
});

test('search offers nothing that leads to a page not built', async () => {
  await visit('/today');
  await s.run(
    `window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true })); return true;`,
  );
  await s.waitFor(`!!document.querySelector('[role=combobox]')`);
  const find = (query) =>
    s.run(
      `const input = document.querySelector('[role=combobox]');
       const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       set.call(input, arguments[0]);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       await new Promise((r) => setTimeout(r, 400));
       return [...document.querySelectorAll('[role=option]')].map((o) => o.textContent);`,
      query,
    );
  assert.ok(
    (await find('comp')).some((o) => o.includes('COMP1000')),
    'the unit is found',
  );
  // "Study this unit" is offered now that the Study page is built, and it leads there.
  const options = await find('study comp');
  assert.ok(
    options.some((o) => o.includes('Study this unit')),
    options.join(' | '),
  );
  await s.run(
    `[...document.querySelectorAll('[role=option]')].find((o) => o.textContent.includes('Study this unit')).click(); return true;`,
  );
  await s.waitFor(`location.hash.startsWith('#/study/COMP1000')`);
});
