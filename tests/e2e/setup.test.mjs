import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { chromiumSuite, fakeBridge, watchProblems } from './browser.mjs';

// A desktop page with nothing connected; `store` adds what the student's store files hold.
const desktop = (store = {}) => ({
  __store: { canvasBaseUrl: 'https://canvas.quenby.edu.au', ...store },
  secret_exists: false,
  ai_providers_status: { active: null, selected: null, providers: [] },
  settings_defaults: { canvasBaseUrl: 'https://canvas.quenby.edu.au' },
  canvas_request: { status: 200, body: [], link: null },
  haptic: null,
});

describe('setup opening by itself, in Chromium', () => {
  const chromium = chromiumSuite();

  async function open(store, hash = '') {
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 900 } });
    await context.addInitScript(watchProblems);
    await context.addInitScript(fakeBridge(desktop(store)));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html${hash}`);
    return { page, context };
  }

  test('a first run lands on the welcome step, past the redirect to Today', async () => {
    const { page, context } = await open();
    await page.waitForFunction(() => location.hash.startsWith('#/wizard'));
    await page.getByRole('heading', { name: 'Lumora runs on this computer' }).waitFor();
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  const stays = [
    ['a finished setup', { completedAt: '2026-03-01T09:00:00.000Z', version: 3 }, ''],
    ['a deep link', {}, '#/deadlines'],
  ];
  for (const [name, store, hash] of stays)
    test(`${name} never moves to setup`, async () => {
      const { page, context } = await open(store, hash);
      await page.locator('[data-slot="app-shell"], main').first().waitFor();
      // Give the first-run check time to answer; it must leave the page where it is.
      await page.waitForTimeout(1500);
      assert.ok(!(await page.evaluate(() => location.hash)).startsWith('#/wizard'));
      await context.close();
    });
});
