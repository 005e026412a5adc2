// The app shell in Chromium, built with the browser tests' own pages (`vite build --mode e2e`):
// moving between pages, a page that fails, the aura without WebGL, and screenshots to look at.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { chromiumSuite, launchChromium, seedStorage, watchProblems } from './browser.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

describe('the app shell in Chromium', () => {
  const chromium = chromiumSuite({ testPages: true });
  before(() => {
    mkdirSync(screens, { recursive: true });
  });

  async function open(
    hash = '',
    { on = chromium.browser, width = 1440, height = 900, colorScheme = 'light', storage = {} } = {},
  ) {
    const context = await on.newContext({ viewport: { width, height }, colorScheme });
    await context.addInitScript(watchProblems);
    await context.addInitScript(seedStorage(storage));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html${hash}`);
    await page.locator('[data-slot="app-shell"]').waitFor();
    await page.evaluate(() => document.fonts.ready);
    return { page, context };
  }
  const problems = (page) => page.evaluate(() => window.__problems);
  const nav = (page) => page.getByRole('navigation', { name: 'Main' });

  test('the sidebar moves between the two pages, and tabs keep each place', async () => {
    const { page, context } = await open();
    await page.waitForURL(/#\/today$/);
    await page.locator('[data-test-page="today"]').waitFor();
    assert.equal(await nav(page).getByRole('link', { name: 'Today' }).getAttribute('aria-current'), 'page');
    assert.equal(await nav(page).getByRole('link', { name: 'Calendar, 2' }).count(), 1);

    await nav(page).getByRole('link', { name: 'Calendar, 2' }).click();
    await page.locator('[data-test-page="calendar"]').waitFor();
    assert.match(page.url(), /#\/calendar$/);
    assert.equal(await nav(page).getByRole('link', { name: 'Today' }).getAttribute('aria-current'), null);

    // A second tab on Today, then back to the first tab, which is still on the calendar.
    await page.keyboard.press('Control+t');
    await nav(page).getByRole('link', { name: 'Today' }).click();
    await page.locator('[data-test-page="today"]').waitFor();
    const tabs = page.getByRole('tablist', { name: 'Open pages' }).getByRole('tab');
    assert.deepEqual(await tabs.allTextContents(), ['Calendar', 'Today']);
    await page.keyboard.press('Control+1');
    await page.locator('[data-test-page="calendar"]').waitFor();
    assert.equal(await tabs.nth(0).getAttribute('aria-selected'), 'true');
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('lumora-tabs')));
    assert.deepEqual(
      stored.tabs.map((t) => t.path),
      ['/calendar', '/today'],
    );
    assert.deepEqual(await problems(page), []);
    await context.close();
  });

  test('dragging a tab past its neighbours reorders the tabs and keeps the active one', async () => {
    const { page, context } = await open('#/today', {
      storage: {
        'lumora-tabs': JSON.stringify({
          tabs: [
            { id: 'a', path: '/today' },
            { id: 'b', path: '/calendar' },
            { id: 'c', path: '/broken' },
          ],
          activeId: 'a',
        }),
      },
    });
    const tabs = page.getByRole('tablist', { name: 'Open pages' }).getByRole('tab');
    await tabs.nth(2).waitFor();
    const first = await tabs.nth(0).boundingBox();
    const last = await tabs.nth(2).boundingBox();
    await page.mouse.move(first.x + 10, first.y + first.height / 2);
    await page.mouse.down();
    for (let x = first.x + 10; x <= last.x + last.width; x += 12)
      await page.mouse.move(x, first.y + first.height / 2);
    await page.mouse.up();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('lumora-tabs')).tabs[2].id === 'a');
    assert.deepEqual(await tabs.allTextContents(), ['Calendar', 'Broken page', 'Today']);
    assert.equal(await tabs.nth(2).getAttribute('aria-selected'), 'true');
    await page.locator('[data-test-page="today"]').waitFor();
    await context.close();
  });

  test('an old path is moved with its query, and an unknown one goes to Today in its place', async () => {
    const { page, context } = await open('#/inbox?x=1');
    await page.waitForURL(/#\/today\?x=1$/);
    await context.close();
    const direct = await open('#/today');
    const entries = await direct.page.evaluate(() => history.length);
    await direct.context.close();
    const lost = await open('#/nowhere');
    await lost.page.waitForURL(/#\/today$/);
    assert.equal(await lost.page.evaluate(() => history.length), entries);
    await lost.context.close();
  });

  test('the search palette finds a page and goes there from the keyboard', async () => {
    const { page, context } = await open();
    await page.locator('[data-test-page="today"]').waitFor();
    await page.keyboard.press('Control+k');
    const input = page.getByRole('combobox', { name: 'Find' });
    await input.waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Find');
    await input.fill('cal');
    assert.deepEqual(await page.getByRole('option').allTextContents(), ['Calendar']);
    await page.keyboard.press('Enter');
    await page.locator('[data-test-page="calendar"]').waitFor();
    assert.equal(await page.getByRole('dialog', { name: 'Find' }).count(), 0);
    await context.close();
  });

  test('a page that throws says so, and the rest of the window keeps working', async () => {
    const { page, context } = await open('#/broken');
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.match(await alert.textContent(), /^Broken page could not be shown/);
    assert.match(
      await alert.textContent(),
      /The test page broke on purpose\. The rest of the app is still working\./,
    );
    await alert.getByRole('button', { name: 'Try again' }).click();
    await alert.getByRole('button', { name: 'Reload' }).waitFor();
    assert.match(await alert.textContent(), /It failed again after a retry, so reload the app\./);
    await page.screenshot({ path: join(screens, 'shell-failed-page.png') });

    await nav(page).getByRole('link', { name: 'Today' }).click();
    await page.locator('[data-test-page="today"]').waitFor();
    assert.equal(await page.getByRole('alert').count(), 0);
    await context.close();
  });

  test('the aura draws with WebGL, and keeps its still form without it', async () => {
    const drawn = await open('#/aura', { colorScheme: 'dark' });
    const aura = drawn.page.locator('[data-vessa-aura]');
    await aura.waitFor({ state: 'attached' });
    assert.equal(await aura.getAttribute('data-mode'), 'gl');
    const canvas = await drawn.page.evaluate(() => {
      const c = document.querySelector('[data-vessa-aura] canvas');
      const box = c.getBoundingClientRect();
      return {
        width: c.width,
        height: c.height,
        want: [Math.ceil(box.width / 5), Math.ceil(box.height / 5)],
      };
    });
    assert.deepEqual([canvas.width, canvas.height], canvas.want);
    await drawn.page.screenshot({ path: join(screens, 'aura-drawn.png') });
    await drawn.context.close();

    const noGl = await launchChromium(['--disable-webgl', '--disable-3d-apis']);
    try {
      const still = await open('#/aura', { on: noGl, colorScheme: 'dark' });
      const host = still.page.locator('[data-vessa-aura]');
      await host.waitFor({ state: 'attached' });
      await still.page.waitForFunction(
        () => document.querySelector('[data-vessa-aura]')?.getAttribute('data-mode') === 'css',
      );
      const look = await still.page.evaluate(() => {
        const body = document.querySelector('.vessa-aura-body');
        const s = getComputedStyle(body);
        return {
          canvases: document.querySelectorAll('[data-vessa-aura] canvas').length,
          gradients: (s.backgroundImage.match(/radial-gradient/g) ?? []).length,
          masks: (s.maskImage || s.webkitMaskImage).match(/linear-gradient/g)?.length ?? 0,
          stage: getComputedStyle(document.querySelector('.vessa-aura-stage')).maskImage,
        };
      });
      assert.deepEqual(
        { ...look, stage: look.stage.startsWith('linear-gradient') },
        { canvases: 0, gradients: 5, masks: 4, stage: true },
      );
      assert.deepEqual(await problems(still.page), []);
      await still.page.screenshot({ path: join(screens, 'aura-still.png') });
      await still.context.close();
    } finally {
      await noGl.close();
    }
  });

  test('screenshots of the shell, wide and light, narrow with the drawer open, and dark', async () => {
    const wide = await open('#/today');
    await wide.page.locator('[data-test-page="today"]').waitFor();
    await wide.page.screenshot({ path: join(screens, 'shell-today.png') });
    await wide.context.close();

    const narrow = await open('#/calendar', { width: 700, height: 800 });
    await narrow.page.getByRole('button', { name: 'Open navigation' }).click();
    const drawer = narrow.page.getByRole('dialog', { name: 'Navigation' });
    await drawer.waitFor();
    assert.equal(
      await narrow.page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Close navigation',
    );
    await narrow.page.waitForTimeout(400);
    await narrow.page.screenshot({ path: join(screens, 'shell-drawer.png') });
    await narrow.page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    assert.equal(
      await narrow.page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Open navigation',
    );
    await narrow.context.close();

    const dark = await open('#/calendar', {
      colorScheme: 'dark',
      storage: { 'lumora-sidebar-collapsed': '1', 'lumora-atmosphere': 'navy' },
    });
    await dark.page.locator('[data-test-page="calendar"]').waitFor();
    assert.equal(
      await dark.page
        .locator('[data-slot="sidebar-rail"]')
        .evaluate((el) => el.getBoundingClientRect().width),
      64,
    );
    await dark.page.screenshot({ path: join(screens, 'shell-dark-collapsed.png') });
    await dark.context.close();
  });
});
