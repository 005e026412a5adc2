// The welcome tour and the walkthrough films in Chromium, built with the browser tests' own pages
// (`vite build --mode e2e`): the tour walks the sidebar, starts by itself once in the app, and a
// film under reduced motion shows stills and never plays. Screenshots go to a folder printed below.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { chromiumSuite, fakeBridge, seedStorage, watchProblems } from './browser.mjs';

const screens = join(process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens'), 'tour');

describe('the welcome tour and the films in Chromium', () => {
  const chromium = chromiumSuite({ testPages: true });
  before(() => {
    mkdirSync(screens, { recursive: true });
    console.log(`# screenshots of the tour and the films: ${screens}`);
  });

  async function open(
    hash,
    { storage = {}, bridge, reducedMotion = 'no-preference', width = 1440, height = 900 } = {},
  ) {
    const context = await chromium.browser.newContext({ viewport: { width, height }, reducedMotion });
    await context.addInitScript(watchProblems);
    await context.addInitScript(seedStorage(storage));
    if (bridge) await context.addInitScript(fakeBridge(bridge));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html${hash}`);
    await page.evaluate(() => document.fonts.ready);
    return { page, context };
  }
  const callout = (page) => page.locator('[data-tour-overlay] [role="dialog"]');
  const box = (locator) => locator.boundingBox();
  // The spring settles well within this; the shot shows the spotlight at rest.
  const settle = (page) => page.waitForTimeout(700);

  test('the tour walks the sidebar: the spotlight rings each item and the callout stands beside it', async () => {
    const { page, context } = await open('#/today');
    await page.locator('[data-test-page="today"]').waitFor();
    await page.keyboard.press('Control+k');
    await page.getByRole('combobox', { name: 'Find' }).fill('tour');
    await page.getByRole('option', { name: 'Take the tour' }).click();

    await callout(page).filter({ hasText: 'Welcome to Lumora' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Show me around');
    await settle(page);
    await page.screenshot({ path: join(screens, '01-welcome.png') });

    // ⌘K and Ctrl+K do nothing while the tour is open.
    await page.keyboard.press('Control+k');
    assert.equal(await page.getByRole('combobox', { name: 'Find' }).count(), 0);

    const nav = page.getByRole('navigation', { name: 'Main' });
    const walked = [
      ['today', 'Today', '/today'],
      ['study', 'Study', '/study'],
    ];
    await page.keyboard.press('ArrowRight');
    for (const [id, title, path] of walked) {
      await callout(page)
        .filter({ has: page.getByRole('heading', { name: title, exact: true }) })
        .waitFor();
      await page.waitForURL(new RegExp(`#${path}$`));
      await settle(page);
      const item = await box(nav.locator(`[data-tour="nav-${id}"]`));
      const ring = await box(page.locator('[data-slot="tour-spotlight"]'));
      const card = await box(callout(page));
      assert.ok(
        Math.abs(ring.x - Math.max(4, item.x - 6)) < 1.5,
        `${id}: ring left ${ring.x} for item ${item.x}`,
      );
      assert.ok(Math.abs(ring.y - (item.y - 6)) < 1.5, `${id}: ring top ${ring.y} for item ${item.y}`);
      assert.ok(Math.abs(ring.height - (item.height + 12)) < 1.5, `${id}: ring height`);
      assert.ok(
        Math.abs(card.x - (ring.x + ring.width + 14)) < 1.5,
        `${id}: callout to the right of the ring`,
      );
      await page.screenshot({ path: join(screens, `02-${id}.png`) });
      await page.getByRole('button', { name: 'Next' }).click();
    }

    // The lecture steps have no workspace in this build, so the first one falls back to the Study item.
    await callout(page).filter({ hasText: 'Write your notes' }).waitFor();
    await settle(page);
    await page.screenshot({ path: join(screens, '03-notes-with-demo.png') });

    // On to Revise and Brain, which the sidebar has.
    for (const [id, title] of [
      ['revise', 'Revise'],
      ['brain', 'Brain'],
    ]) {
      while (
        !(await callout(page)
          .filter({ has: page.getByRole('heading', { name: title, exact: true }) })
          .count())
      ) {
        await page.keyboard.press('ArrowRight');
        await page.waitForTimeout(1500);
      }
      await page.waitForURL(new RegExp(`#/${id}$`));
      await settle(page);
      const item = await box(nav.locator(`[data-tour="nav-${id}"]`));
      const ring = await box(page.locator('[data-slot="tour-spotlight"]'));
      assert.ok(Math.abs(ring.y - (item.y - 6)) < 1.5, `${id}: ring top ${ring.y} for item ${item.y}`);
      await page.screenshot({ path: join(screens, `04-${id}.png`) });
    }
    // The AI-settings step is left out: these test pages have no such page.
    assert.match(await callout(page).locator('span').first().textContent(), /^12 of 13$/);

    await page.keyboard.press('ArrowRight');
    await callout(page).filter({ hasText: "That's the tour" }).waitFor();
    await page.waitForURL(/#\/today$/);
    await page.screenshot({ path: join(screens, '05-done.png') });
    await page.getByRole('button', { name: 'Done' }).click();
    await page.locator('[data-tour-overlay]').waitFor({ state: 'detached' });
    const record = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-tour')));
    assert.equal(record.how, 'finished');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('in the app, the first Today after setup starts the tour by itself, and only once', async () => {
    const bridge = { __store: { version: 3, completedAt: '2026-01-01T00:00:00.000Z' } };
    // A launch opens the start page, which the app sends on to Today.
    const { page, context } = await open('', { bridge });
    await callout(page).filter({ hasText: 'Welcome to Lumora' }).waitFor();
    await page.waitForURL(/#\/today$/);
    await page.keyboard.press('Escape');
    await page.locator('[data-tour-overlay]').waitFor({ state: 'detached' });
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-tour'))).how, 'skipped');
    await page.reload();
    await page.locator('[data-test-page="today"]').waitFor();
    await page.waitForTimeout(800);
    assert.equal(await page.locator('[data-tour-overlay]').count(), 0);
    await context.close();
  });

  test('with reduced motion a film shows the first chapter’s still, never plays, and steps through stills', async () => {
    const { page, context } = await open('#/films?flow=canvas-token', {
      reducedMotion: 'reduce',
      width: 1100,
    });
    const film = page.locator('.wt');
    await film.waitFor();
    assert.equal(await film.evaluate((el) => el.classList.contains('is-still')), true);
    assert.equal(await page.locator('.wt-poster').isVisible(), false);
    assert.equal(await page.locator('.wt-play').isVisible(), false);
    assert.equal(
      await page.locator('.wt-caption').textContent(),
      'In Canvas, choose Account at the top left.',
    );
    await page.waitForTimeout(1200);
    assert.equal(await film.evaluate((el) => el.classList.contains('is-playing')), false);
    await film.screenshot({ path: join(screens, '10-film-still-1.png') });
    await page.getByRole('button', { name: 'Next step' }).click();
    assert.equal(await page.locator('.wt-caption').textContent(), 'Then choose Settings.');
    assert.equal(await page.locator('.wt-count').textContent(), 'Step 2 of 10');
    await film.screenshot({ path: join(screens, '11-film-still-2.png') });
    await context.close();
  });

  test('with motion a film plays from its poster and moves on by itself', async () => {
    const { page, context } = await open('#/films?flow=notes-folder', { width: 1100 });
    const film = page.locator('.wt');
    await film.waitFor();
    await page.locator('.wt-poster').click();
    await page.waitForFunction(
      () => document.querySelector('.wt-caption')?.textContent?.startsWith('Pick OneDrive'),
      null,
      { timeout: 6000 },
    );
    assert.equal(await page.getByRole('button', { name: 'Pause' }).count(), 1);
    await film.screenshot({ path: join(screens, '12-film-playing.png') });
    await context.close();
  });
});
