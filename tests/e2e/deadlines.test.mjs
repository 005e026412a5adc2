// The Deadlines page of the built app in Chromium over a fixed semester: the learning platform's
// answers come from web/study/fixtures through a stand-in bridge, the clock is held at the
// fixture's moment in Sydney, and screenshots with the details drawer open are kept to look at.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchChromium, serveDist, watchProblems } from './browser.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');
const semester = JSON.parse(readFileSync(join(root, 'web/study/fixtures/semester-s1-2026.json'), 'utf8'));

/** A bridge for a student who has finished setup, with a platform token and the fixture's platform. */
function semesterBridge(fixture) {
  return `(() => {
    const fixture = ${JSON.stringify(fixture)};
    const store = { version: 3, completedAt: '2026-02-01T00:00:00.000Z', canvasBaseUrl: 'https://canvas.quenby.edu.au' };
    const ok = (body) => ({ status: 200, body, link: null });
    const canvas = ({ path: full }) => {
      const path = full.startsWith('/api/v1/') ? full.slice('/api/v1/'.length) : full;
      if (path === 'users/self') return ok(fixture.self);
      if (path === 'courses') return ok(fixture.courses);
      const groups = /^courses\\/(\\d+)\\/assignment_groups$/.exec(path);
      if (groups && fixture.assignmentGroups[groups[1]]) return ok(fixture.assignmentGroups[groups[1]]);
      return { status: 404, body: { errors: [{ message: 'The specified resource does not exist.' }] }, link: null };
    };
    const answers = {
      canvas_request: canvas,
      secret_exists: ({ key }) => key === 'canvas_token',
      settings_defaults: () => ({ canvasBaseUrl: store.canvasBaseUrl }),
      ai_providers_status: () => ({ active: null, selected: null, providers: [] }),
      'plugin:store|load': () => 1,
      'plugin:store|get': ({ key }) => (key in store ? [store[key], true] : [null, false]),
      'plugin:store|set': ({ key, value }) => { store[key] = value; return null; },
      'plugin:store|save': () => null,
    };
    const listeners = new Map();
    let next = 1;
    window.__LUMORA_IPC__ = {
      async invoke(cmd, args) {
        if (cmd === 'plugin:event|emit') {
          for (const [, l] of listeners) if (l.event === args.event) l.handler({ event: args.event, payload: args.payload });
          return null;
        }
        if (!(cmd in answers)) throw 'Command ' + cmd + ' not found';
        return answers[cmd](args ?? {});
      },
      registerChannel() { return next++; },
      dropChannel() {},
      listen(event, handler) { const id = next++; listeners.set(id, { event, handler }); return id; },
      unlisten(_e, id) { listeners.delete(id); },
    };
  })();`;
}

// The student's own deadline and a correction of what the platform says, as the page stores them.
const storage = {
  'lumora-manual': JSON.stringify([
    {
      id: 'manual:fixture1',
      unit: 'HIST2040',
      name: 'Group presentation',
      kind: 'assignment',
      due: '2026-03-12T02:00:00.000Z',
      weight: 10,
      note: 'Room 204, 10 minutes each',
    },
  ]),
  'lumora-overrides': JSON.stringify({ '4103:9201': { weight: 25 } }),
  'lumora-status': JSON.stringify({ '4101:9003': 'doing' }),
};

describe('the Deadlines page over the fixture semester', () => {
  let server;
  let browser;
  before(async () => {
    server = await serveDist();
    browser = await launchChromium();
    mkdirSync(screens, { recursive: true });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open(hash, { width = 1440, height = 1000 } = {}) {
    const context = await browser.newContext({
      viewport: { width, height },
      timezoneId: 'Australia/Sydney',
      locale: 'en-AU',
      reducedMotion: 'reduce',
    });
    await context.addInitScript(watchProblems);
    await context.addInitScript(semesterBridge(semester));
    await context.addInitScript(`(() => {
      const s = ${JSON.stringify(storage)};
      for (const k in s) localStorage.setItem(k, s[k]);
    })();`);
    const page = await context.newPage();
    await page.clock.setFixedTime(new Date(semester.now));
    await page.goto(`${server.origin}/index.html#${hash}`);
    await page.locator('[data-slot="deadlines-page"]').waitFor();
    // The platform's rows arrive with the first sync.
    await page
      .getByRole('grid', { name: 'Deadlines' })
      .getByText('Regression report')
      .waitFor({ timeout: 10_000 });
    await page.evaluate(() => document.fonts.ready);
    return { page, context };
  }

  const drawer = (page) => page.getByRole('complementary', { name: 'Deadline details' });

  test('the list, the summary and the drawer of an assignment, docked beside the list', async () => {
    const { page, context } = await open('/deadlines?id=4101%3A9003');
    const names = await page
      .getByRole('grid', { name: 'Deadlines' })
      .getByRole('row')
      .evaluateAll((rows) => rows.slice(1).map((r) => r.querySelectorAll('[role=gridcell]')[1]?.textContent));
    assert.deepEqual(names, [
      'Weekly quiz 3',
      'Group presentation · Added by you · Room 204, 10 minutes each',
      'Regression report',
      'Assignment 1: Text adventure',
      'Source analysis · Edited',
      'Mid-semester exam',
      'Research essay',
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
    assert.equal(await d.getByText('COMP1000 · Assignment', { exact: true }).count(), 1);
    await d.getByText('Fri 20 Mar, 17:00', { exact: true }).waitFor();
    await d
      .getByText('Simple extension: you can ask from Mon 16 Mar until Fri 20 Mar, 17:00, for up to 5 days.')
      .waitFor();
    await d.getByText('Special consideration: apply by Wed 25 Mar, 11:59 pm.').waitFor();
    // The platform's rubric is not read without its service, and the drawer says nothing of it.
    assert.equal(await d.getByText('Rubric', { exact: true }).count(), 0);
    // Docked, the list leaves out its status column.
    assert.equal(await page.getByRole('columnheader', { name: 'Status' }).count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await page.screenshot({ path: join(screens, 'deadlines-drawer-docked.png'), fullPage: true });
    await context.close();
  });

  test('a narrower window lays the drawer over the list; the mark form opens from it', async () => {
    const { page, context } = await open('/deadlines?id=4103%3A9201', { width: 1180, height: 900 });
    const d = drawer(page);
    assert.equal(await d.getAttribute('data-docked'), null);
    await d.getByText('Edited by you: weight. Edit it to see what Canvas says.').waitFor();
    await page.screenshot({ path: join(screens, 'deadlines-drawer-over.png') });
    await d.getByRole('button', { name: 'Add mark' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('HIST2040 Source analysis').waitFor();
    await dialog.getByLabel('Mark').fill('17');
    await dialog.getByLabel('Out of').fill('20');
    await page.screenshot({ path: join(screens, 'deadlines-mark-form.png') });
    await dialog.getByRole('button', { name: 'Save mark' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    const overrides = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-overrides')));
    assert.deepEqual(overrides['4103:9201'], { weight: 25, mark: 85 });
    await context.close();
  });

  test('on the board a card is dragged to another column, and a refused one flies back', async () => {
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
    await dragTo('Weekly quiz 3', 'In progress');
    await page
      .getByRole('region', { name: 'In progress' })
      .getByRole('article', { name: 'Weekly quiz 3' })
      .waitFor();
    // The frame shows the page's toast.
    await page.getByRole('status').getByText('COMP1000 Weekly quiz 3: In progress').waitFor();
    const status = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-status')));
    assert.equal(status['4101:9004'], 'doing');
    await dragTo('Mid-semester exam', 'Submitted');
    await page.getByText('An exam is sat, not started or submitted.').waitFor();
    await page
      .getByRole('region', { name: 'Not started' })
      .getByRole('article', { name: 'Mid-semester exam' })
      .waitFor();
    await page.screenshot({ path: join(screens, 'deadlines-board.png'), fullPage: true });
    await context.close();
  });
});
