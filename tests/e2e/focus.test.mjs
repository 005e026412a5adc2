// Keyboard focus in Chromium: on each page of the sidebar, Tab walks the page's controls and every
// one it reaches shows the focus ring.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { chromiumSuite, fakeBridge, seedStorage } from './browser.mjs';

// Runs in the page: what the focused element is, whether a ring is drawn around it, and its
// number, given the first time the walk reaches it so the walk sees when it comes round.
const focused = () => {
  const el = document.activeElement;
  if (!el || el === document.body) return null;
  const style = getComputedStyle(el);
  const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  const name = (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40);
  if (!el.dataset.walked) el.dataset.walked = String((window.__walked = (window.__walked ?? 0) + 1));
  return { what: `${el.tagName.toLowerCase()} "${name}"`, ring, id: el.dataset.walked };
};

describe('keyboard focus in Chromium', () => {
  const chromium = chromiumSuite();

  test('every control Tab reaches on each page shows the focus ring', async () => {
    const context = await chromium.browser.newContext({ viewport: { width: 1440, height: 900 } });
    // A student who has finished setup, so the shell rather than the wizard shows.
    await context.addInitScript(
      fakeBridge({ __store: { version: 3, completedAt: '2026-01-01T00:00:00.000Z' } }),
    );
    // The welcome tour seen, so its dialog does not hold the focus.
    await context.addInitScript(
      seedStorage({
        'lumora-tour': JSON.stringify({ version: 1, how: 'skipped', at: '2026-01-01T00:00:00.000Z' }),
      }),
    );
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html`);
    const nav = page.locator('nav[aria-label="Main"]');
    await nav.waitFor();
    const linked = await nav
      .locator('a[href^="#/"]')
      .evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    assert.ok(linked.length >= 3, `the sidebar links to ${linked.length} pages`);
    const pages = [
      ...new Set([...linked, '#/settings/general', '#/settings/connections', '#/settings/privacy']),
    ];

    const unringed = [];
    for (const hash of pages) {
      await page.goto(`${chromium.server.origin}/index.html${hash}`);
      await nav.waitFor();
      await page.waitForTimeout(200);
      await page.evaluate(() => document.activeElement?.blur());
      const seen = new Set();
      for (let i = 0; i < 80; i++) {
        await page.keyboard.press('Tab');
        const info = await page.evaluate(focused);
        if (!info) continue;
        if (seen.has(info.id)) break;
        seen.add(info.id);
        if (!info.ring) unringed.push(`${hash}: ${info.what}`);
      }
      assert.ok(seen.size > 3, `Tab reached ${seen.size} controls on ${hash}`);
    }
    assert.deepEqual([...new Set(unringed)], []);
    await context.close();
  });
});
