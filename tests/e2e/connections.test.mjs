import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { chromiumSuite, fakeBridge, watchProblems } from './browser.mjs';

// A desktop page whose back end knows a working token, the default site and nothing else.
const desktop = (token) => ({
  __store: { canvasBaseUrl: 'https://canvas.quenby.edu.au' },
  secret_exists: token,
  ai_providers_status: { active: null, selected: null, providers: [] },
  settings_defaults: { canvasBaseUrl: 'https://canvas.quenby.edu.au' },
  canvas_request: { status: 200, body: [], link: null },
  haptic: null,
});

describe('the connections in Chromium', () => {
  const chromium = chromiumSuite();

  async function open(route, { token = true, width = 1280, reducedMotion = 'no-preference' } = {}) {
    const context = await chromium.browser.newContext({ reducedMotion, viewport: { width, height: 1000 } });
    await context.addInitScript(watchProblems);
    await context.addInitScript(fakeBridge(desktop(token)));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html#${route}`);
    return { page, context };
  }

  test('Settings shows the diagram and the rows; a connected platform flows, the rest wait', async () => {
    const { page, context } = await open('/settings/connections');
    const list = page.getByRole('list', { name: 'Your connections, flowing into Lumora' });
    await list.waitFor();
    await page.waitForFunction(
      () => document.querySelector('[data-flow-item="0"]')?.dataset.state === 'connected',
    );
    const items = await page.$$eval('[data-flow-item]', (els) =>
      els.map((el) => [el.textContent, el.dataset.side, el.dataset.state]),
    );
    assert.deepEqual(items, [
      ['CanvasConnected', 'left', 'connected'],
      ['TimetableNot connected', 'left', 'off'],
      ['Calendar feedNot connected', 'left', 'off'],
      ['NotesNot connected', 'right', 'off'],
      ['ClaudeNot connected', 'right', 'off'],
    ]);
    // The connected path carries its particles; the idle ones are dashed.
    await page.waitForFunction(() => document.querySelectorAll('[data-particle="0"]').length === 2);
    const dashes = await page.$$eval('[data-path]', (els) =>
      els.map((el) => el.getAttribute('stroke-dasharray')),
    );
    assert.deepEqual(dashes, [null, '2 5', '2 5', '2 5', '2 5']);
    const running = await page.evaluate(() => document.getAnimations().length);
    assert.ok(running >= 2, `particles animate (${running})`);
    for (const name of ['Canvas', 'Timetable', 'Canvas calendar feed', 'Notes folder'])
      await page.getByRole('heading', { name, exact: true }).waitFor();
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('a connection that starts working while on screen arrives, then flows', async () => {
    const { page, context } = await open('/settings/connections');
    await page.waitForFunction(
      () => document.querySelector('[data-flow-item="0"]')?.dataset.state === 'connected',
    );
    // Another window stores a calendar feed.
    await page.evaluate(() => {
      const feed = {
        url: 'https://canvas.quenby.edu.au/feeds/calendars/user_x.ics',
        deadlines: [],
        fetchedAt: new Date().toISOString(),
        error: null,
      };
      localStorage.setItem('lumora-canvas-feed', JSON.stringify(feed));
      window.dispatchEvent(new StorageEvent('storage', { key: 'lumora-canvas-feed' }));
    });
    await page.waitForFunction(() => document.querySelectorAll('[data-piece="2"]').length === 14);
    assert.equal(await page.locator('[data-particle="2"]').count(), 0);
    await page.waitForFunction(() => document.querySelectorAll('[data-particle="2"]').length === 2, null, {
      timeout: 3000,
    });
    assert.equal(await page.locator('[data-piece]').count(), 0);
    await context.close();
  });

  test('narrow and with reduced motion, every tile stands right and nothing moves', async () => {
    const { page, context } = await open('/settings/connections', { width: 800, reducedMotion: 'reduce' });
    await page.getByRole('list', { name: 'Your connections, flowing into Lumora' }).waitFor();
    await page.waitForFunction(
      () => document.querySelector('[data-slot="connections-flow"]')?.dataset.layout === 'stacked',
    );
    const sides = await page.$$eval('[data-flow-item]', (els) => els.map((el) => el.dataset.side));
    assert.deepEqual(sides, ['right', 'right', 'right', 'right', 'right']);
    assert.equal(await page.locator('[data-particle]').count(), 0);
    assert.equal(await page.evaluate(() => document.getAnimations().length), 0);
    await context.close();
  });

  test('the setup step for Canvas asks for a token when none is stored', async () => {
    const { page, context } = await open('/wizard?step=canvas', { token: false });
    await page.getByRole('heading', { name: 'Connect Canvas' }).waitFor();
    await page
      .getByText("For UQBY's Canvas, at canvas.quenby.edu.au. Your token only works there.")
      .waitFor();
    await page.getByRole('list', { name: 'Making a Canvas token, step by step' }).waitFor();
    await page.getByRole('textbox', { name: 'Canvas access token' }).fill('typo');
    await page.getByRole('textbox', { name: 'Canvas access token' }).press('Enter');
    // Without a keychain behind the page, the field says so, and Enter did not move on.
    await page.getByText("Lumora couldn't save that to your keyring.").waitFor();
    await page.getByRole('heading', { name: 'Connect Canvas' }).waitFor();
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });
});
