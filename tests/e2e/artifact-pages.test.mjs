// Page artifacts in Chromium: a corpus of pages written to run script and fetch from elsewhere,
// first cleaned and shown with nothing else guarding them, then in the artifact view's frame over
// the built app, reaches no server and runs no script. Each artifact kind is kept as a screenshot.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromiumSuite } from './browser.mjs';
import { hostilePages } from './fixtures/hostilePages.mjs';
import { pageScript } from './pageScript.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

describe('page artifacts in Chromium', () => {
  const chromium = chromiumSuite();
  const requests = [];
  let outside;
  let elsewhere;
  let script;

  before(async () => {
    script = await pageScript('transcriptGallery.tsx', 'lumoraGallery');
    outside = createServer((req, res) => {
      requests.push(req.url);
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' }).end('x');
    });
    await new Promise((ok) => outside.listen(0, '127.0.0.1', ok));
    elsewhere = `http://127.0.0.1:${outside.address().port}`;
    mkdirSync(screens, { recursive: true });
  });
  after(() => new Promise((ok) => outside.close(ok)));

  const poke = async (frame) => {
    for (const id of ['#go', '#out', '#ping', '#anim']) {
      const link = frame.locator(id);
      if ((await link.count()) > 0) await link.click({ timeout: 1000 }).catch(() => {});
    }
  };

  test('cleaned, with no policy and no frame around them, run and fetch nothing', async () => {
    const context = await chromium.browser.newContext();
    const page = await context.newPage();
    await page.goto('about:blank');
    await page.evaluate(script);
    const shown = await context.newPage();
    for (const [name, html] of hostilePages(elsewhere)) {
      const doc = await page.evaluate((h) => window.lumoraGallery.sanitizePageHtml(h), html);
      assert.match(
        doc,
        /^<!doctype html>\n<html><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy"/,
        name,
      );
      // The policy is taken out so the filter alone is what is tried.
      const bare = doc.replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/, '');
      await shown.setContent(bare, { waitUntil: 'load' });
      await poke(shown);
      await shown.waitForTimeout(100);
      assert.equal(shown.url().replace(/#.*$/, ''), 'about:blank', `${name} navigated`);
      assert.deepEqual(requests, [], `${name} fetched`);
    }
    await shown.waitForTimeout(800);
    assert.deepEqual(requests, []);
    await context.close();
  });

  test('in the artifact frame over the app, with every kind drawn', async () => {
    const context = await chromium.browser.newContext({ viewport: { width: 1000, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html`);
    await page.evaluate(() => {
      window.__messages = [];
      window.addEventListener('message', (e) => window.__messages.push(String(e.data)));
    });
    await page.evaluate(script);
    const pages = hostilePages(elsewhere);
    const kinds = await page.evaluate(
      (h) => window.lumoraGallery.show(h),
      pages.map(([, html]) => html),
    );
    assert.equal(kinds.filter((k) => k === 'page').length, 1 + pages.length);

    for (const [i] of pages.entries()) {
      const frame = page.locator(`section[data-gallery="hostile${i + 1}"] iframe`);
      await frame.waitFor();
      assert.equal(await frame.getAttribute('sandbox'), '');
      await poke(page.frameLocator(`section[data-gallery="hostile${i + 1}"] iframe`));
    }
    await page.frameLocator('section[data-gallery="page"] iframe').getByText('Formula sheet').waitFor();
    await page.locator('section[data-gallery="chart"] svg[role="img"]').waitFor();
    await page.waitForTimeout(1800);
    for (const kind of [
      'transcript',
      'document',
      'table',
      'code',
      'flashcards',
      'quiz',
      'study_plan',
      'page',
      'chart',
      'diagram',
    ])
      await page
        .locator(`section[data-gallery="${kind}"]`)
        .screenshot({ path: join(screens, `artifact-${kind}.png`) });

    assert.deepEqual(requests, []);
    assert.deepEqual(await page.evaluate(() => window.__messages), []);
    assert.match(page.url(), /\/index\.html/);
    await context.close();
  });
});
