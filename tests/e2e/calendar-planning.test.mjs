// Planning on the Calendar of the built app in Chromium over the fixture semester, the clock held
// at the fixture's moment in Sydney (Wednesday of week 4): "Plan my week" proposes blocks for the
// week's quiz and lab report around a class and adds them, and the exam plan of the Revise page
// puts spaced blocks before a final exam on the calendar.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { before, describe, test } from 'node:test';

import { chromiumSuite, seedStorage, semesterBridge, watchProblems } from './browser.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');
const semester = JSON.parse(
  readFileSync(join(root, 'web/study/testing/fixtures/platform-s1-2026.json'), 'utf8'),
);

// A Thursday tutorial of the fixture week, from the student's timetable file.
const storage = {
  'lumora-timetable': JSON.stringify({
    events: [
      {
        uid: 't1',
        start: '2026-03-19T03:00:00.000Z',
        end: '2026-03-19T05:00:00.000Z',
        title: 'MKTG1501 Tutorial',
        unit: 'MKTG1501',
      },
    ],
    source: { kind: 'file', label: 'week.ics', importedAt: '2026-03-01T00:00:00.000Z' },
  }),
};

describe('planning on the Calendar over the fixture semester', () => {
  const chromium = chromiumSuite();
  let page;
  before(async () => {
    mkdirSync(screens, { recursive: true });
    const context = await chromium.browser.newContext({
      viewport: { width: 1440, height: 1000 },
      timezoneId: 'Australia/Sydney',
      locale: 'en-AU',
      reducedMotion: 'reduce',
    });
    await context.addInitScript(watchProblems);
    await context.addInitScript(semesterBridge(semester));
    await context.addInitScript(seedStorage(storage));
    page = await context.newPage();
    await page.clock.setFixedTime(new Date(semester.now));
    await page.goto(`${chromium.server.origin}/index.html#/calendar`);
    await page.locator('[data-slot="calendar-page"]').waitFor();
    // The platform's deadlines arrive with the first sync.
    await page.getByRole('button', { name: /Weekly quiz 2, due Thu 19 Mar/ }).waitFor({ timeout: 10_000 });
  });

  const stored = () =>
    page.evaluate(() =>
      Object.values(JSON.parse(localStorage.getItem('lumora-study-blocks') || '{}')).flat(),
    );

  test('Plan my week proposes blocks around the class and adds them', async () => {
    await page.getByRole('button', { name: 'Plan my week' }).click();
    const region = page.getByRole('region', { name: 'Suggested study blocks' });
    await region.waitFor();
    // Today from 10:00, the lab report (the most urgent by weight and time left) first.
    await region.getByText('Wed 18 Mar, 10:00 to 11:30').waitFor();
    const accept = region.getByRole('button', { name: /^Accept all \d+$/ });
    const count = Number((await accept.textContent()).replace('Accept all ', ''));
    await page.screenshot({ path: join(screens, 'calendar-plan-my-week-fixture.png') });

    // A storage filled to its limit refuses the blocks: the suggestions stay and nothing is claimed.
    const fillers = await page.evaluate(() => {
      let n = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1)
        try {
          for (;;) localStorage.setItem(`filler-${n++}`, 'x'.repeat(size));
        } catch {
          // Full at this size; try a smaller one.
        }
      return n;
    });
    await accept.click();
    await page.getByText("Lumora couldn't save that change, so nothing changed.").waitFor();
    assert.deepEqual(await stored(), []);
    assert.ok(await accept.isVisible());
    await page.evaluate((n) => {
      for (let i = 0; i < n; i++) localStorage.removeItem(`filler-${i}`);
    }, fillers);

    await accept.click();
    await region.waitFor({ state: 'detached' });
    await page.getByText(`${count} study blocks added`).waitFor();
    const blocks = await stored();
    assert.equal(blocks.length, count);
    const names = new Set(blocks.map((b) => b.title));
    assert.ok(names.has('Prep Weekly quiz 2') || names.has('Revise Weekly quiz 2'), [...names].join(', '));
    assert.ok(names.has('Prep Lab report 1'), [...names].join(', '));
    // No block overlaps Thursday's tutorial.
    for (const b of blocks.filter((x) => x.date === '2026-03-19'))
      assert.ok(b.end <= '14:00' || b.start >= '16:00', `${b.start} to ${b.end} overlaps the tutorial`);
  });

  test('the exam plan puts spaced blocks before a final exam on the calendar', async () => {
    await page.evaluate(() => (location.hash = '#/revise?tab=plan'));
    const card = page.getByRole('region', { name: 'Exam plan' });
    await card.waitFor();
    const boxes = card.getByRole('checkbox', { name: /^Plan for .* Final exam$/ });
    assert.equal(await boxes.count(), 3);
    await boxes.first().check();
    await card.getByText(/^\d+ blocks, [\d.]+ hours from .* around your classes$/).waitFor();
    await card.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(screens, 'revise-exam-plan-fixture.png') });
    await card.getByRole('button', { name: 'Add to calendar' }).click();
    await card.getByRole('button', { name: 'On your calendar' }).waitFor();
    const plan = (await stored()).filter((b) => b.source === 'exam');
    // A final worth all of its unit's weight far ahead: ten steps, the paper the day before.
    assert.equal(plan.length, 10);
    assert.equal(plan[plan.length - 1].title, 'Practice paper under time');
    assert.ok(plan.every((b) => b.id === `exam:${b.assessmentId}:${b.date}`));
  });
});
