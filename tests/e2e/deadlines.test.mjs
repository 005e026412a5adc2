// The Deadlines page of the built app in Chromium over a fixed semester: the learning platform's
// answers come from web/study/testing/fixtures through a stand-in bridge, the clock is held at
// the fixture's moment in Sydney, and screenshots with the details drawer open are kept.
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

// The student's own deadline and a correction of what the platform says, as the page stores them.
const storage = {
  'lumora-manual': JSON.stringify([
    {
      id: 'manual:fixture1',
      unit: 'ACCT1101',
      name: 'Group presentation',
      kind: 'assignment',
      due: '2026-03-19T01:00:00.000Z',
      weight: 10,
      note: 'Room 204, 10 minutes each',
    },
  ]),
  'lumora-overrides': JSON.stringify({ '102:1022': { weight: 35 } }),
  'lumora-status': JSON.stringify({ '103:1031': 'doing' }),
};

describe('the Deadlines page over the fixture semester', () => {
  const chromium = chromiumSuite();
  before(() => {
    mkdirSync(screens, { recursive: true });
  });

  async function open(hash, { width = 1440, height = 1000 } = {}) {
    const context = await chromium.browser.newContext({
      viewport: { width, height },
      timezoneId: 'Australia/Sydney',
      locale: 'en-AU',
      reducedMotion: 'reduce',
    });
    await context.addInitScript(watchProblems);
    await context.addInitScript(semesterBridge(semester));
    await context.addInitScript(seedStorage(storage));
    const page = await context.newPage();
    await page.clock.setFixedTime(new Date(semester.now));
    await page.goto(`${chromium.server.origin}/index.html#${hash}`);
    await page.locator('[data-slot="deadlines-page"]').waitFor();
    // The platform's rows arrive with the first sync.
    await page
      .getByRole('grid', { name: 'Deadlines' })
      .getByText('Market analysis report')
      .waitFor({ timeout: 10_000 });
    await page.evaluate(() => document.fonts.ready);
    return { page, context };
  }

  const drawer = (page) => page.getByRole('complementary', { name: 'Deadline details' });

  test('the list, the summary and the drawer of an assignment, docked beside the list', async () => {
    const { page, context } = await open('/deadlines?id=102%3A1022');
    const names = await page
      .getByRole('grid', { name: 'Deadlines' })
      .getByRole('row')
      .evaluateAll((rows) => rows.slice(1).map((r) => r.querySelectorAll('[role=gridcell]')[1]?.textContent));
    assert.deepEqual(names, [
      'Group presentation · Added by you · Room 204, 10 minutes each',
      'Weekly quiz 2',
      'Lab report 1',
      'Market analysis report',
      'Case study essay · Edited',
      'Final exam',
      'Final exam',
      'Final exam',
      'Tutorial participation',
    ]);
    assert.equal(
      await page
        .locator('[data-slot="page-header"]')
        .getByText(/left this semester/)
        .textContent(),
      '9 left this semester · 3 in the next 7 days · 2 due in 48 h · 1 in progress',
    );
    const d = drawer(page);
    assert.equal(await d.getAttribute('data-docked'), '');
    assert.equal(await d.getByText('ACCT1101 · Assignment', { exact: true }).count(), 1);
    await d.getByText('Fri 24 Apr, 16:59', { exact: true }).waitFor();
    await d.getByText('35%', { exact: true }).waitFor();
    await d.getByText('Edited by you: weight. Edit it to see what Canvas says.').waitFor();
    await d
      .getByText('Simple extension: you can ask from Mon 20 Apr until Fri 24 Apr, 16:59, for up to 5 days.')
      .waitFor();
    // Monday 27 April is a public holiday, so the third working day is the Thursday.
    await d.getByText('Special consideration: apply by Thu 30 Apr, 11:59 pm.').waitFor();
    // The fixture platform has no record of this assignment alone, so its rubric cannot be read.
    await d.getByText('Could not read it from Canvas', { exact: true }).waitFor();
    // Docked, the list leaves out its status column.
    assert.equal(await page.getByRole('columnheader', { name: 'Status' }).count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await page.screenshot({ path: join(screens, 'deadlines-drawer-docked.png'), fullPage: true });
    await context.close();
  });

  test('group work has no simple extension; a narrower window lays the drawer over the list', async () => {
    const { page, context } = await open('/deadlines?id=101%3A1013', { width: 1180, height: 900 });
    const d = drawer(page);
    assert.equal(await d.getAttribute('data-docked'), null);
    await d.getByText('MERQ3243 · Assignment · Group work', { exact: true }).waitFor();
    await d.getByText('Group work cannot get a simple extension. Special consideration covers it.').waitFor();
    await page.screenshot({ path: join(screens, 'deadlines-drawer-over.png') });
    await context.close();
  });

  test('a mark entered from the drawer is kept as the student’s own', async () => {
    const { page, context } = await open('/deadlines?id=103%3A1031', { width: 1180, height: 900 });
    await drawer(page).getByRole('button', { name: 'Add mark' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('STAT2010 Lab report 1').waitFor();
    await dialog.getByLabel('Mark').fill('17');
    await dialog.getByLabel('Out of').fill('20');
    await page.screenshot({ path: join(screens, 'deadlines-mark-form.png') });
    await dialog.getByRole('button', { name: 'Save mark' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.getByRole('status').getByText('Lab report 1: 85%').waitFor();
    const overrides = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-overrides')));
    assert.deepEqual(overrides['103:1031'], { mark: 85 });
    await context.close();
  });

  test('on the board a card is dragged to another column, and a refused one stays where it was', async () => {
    const { page, context } = await open('/deadlines');
    await page.getByRole('tab', { name: 'Board' }).click();
    const dragTo = async (name, column) => {
      await page.getByRole('article', { name }).scrollIntoViewIfNeeded();
      const from = await page.getByRole('article', { name }).boundingBox();
      const to = await page.getByRole('region', { name: column }).boundingBox();
      await page.mouse.move(from.x + 20, from.y + 10);
      await page.mouse.down();
      await page.mouse.move(from.x + 24, from.y + 14);
      await page.mouse.move(to.x + to.width / 2, to.y + 40, { steps: 8 });
      await page.mouse.up();
    };
    await dragTo('Weekly quiz 2', 'In progress');
    await page
      .getByRole('region', { name: 'In progress' })
      .getByRole('article', { name: 'Weekly quiz 2' })
      .waitFor();
    // The frame shows the page's toast.
    await page.getByRole('status').getByText('MERQ3243 Weekly quiz 2: In progress').waitFor();
    const status = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-status')));
    assert.equal(status['101:1012'], 'doing');
    // The platform has it as submitted, so it stays there.
    await dragTo('Ledger exercise', 'Not started');
    await page.getByRole('status').getByText('Canvas has it as submitted, so it stays there.').waitFor();
    await page
      .getByRole('region', { name: 'Submitted' })
      .getByRole('article', { name: 'Ledger exercise' })
      .waitFor();
    await page.screenshot({ path: join(screens, 'deadlines-board.png'), fullPage: true });
    await context.close();
  });
});
