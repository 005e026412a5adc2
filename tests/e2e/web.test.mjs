import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { chromiumSuite, fakeBridge, watchProblems } from './browser.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

describe('the built page in Chromium', () => {
  const chromium = chromiumSuite();

  async function open({
    query = '',
    theme,
    bridge,
    colorScheme = 'light',
    reducedMotion = 'no-preference',
  } = {}) {
    const context = await chromium.browser.newContext({
      colorScheme,
      reducedMotion,
      viewport: { width: 1100, height: 700 },
    });
    await context.addInitScript(watchProblems);
    if (theme !== undefined)
      await context.addInitScript(`localStorage.setItem('lumora-theme', ${JSON.stringify(theme)})`);
    // Records the theme attribute at the first frame and whether any style sheet applied before it was set.
    await context.addInitScript(`(() => {
      window.__boot = {};
      new MutationObserver(() => {
        if (!('sheetsWhenThemed' in window.__boot) && document.documentElement.hasAttribute('data-theme'))
          window.__boot.sheetsWhenThemed = document.styleSheets.length;
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-theme'] });
      requestAnimationFrame(() => { window.__boot.firstFrameTheme = document.documentElement.getAttribute('data-theme'); });
    })();`);
    if (bridge) await context.addInitScript(fakeBridge(bridge));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html${query}`);
    await page.waitForFunction(() => document.querySelector('#root')?.childElementCount > 0);
    await page.evaluate(() => document.fonts.ready);
    return { page, context };
  }

  const ground = (page) => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  const problems = (page) => page.evaluate(() => window.__problems);

  test('a stored dark theme is painted before any style applies, on a light system', async () => {
    const { page, context } = await open({ theme: 'dark' });
    const boot = await page.evaluate(() => window.__boot);
    assert.equal(boot.firstFrameTheme, 'dark');
    assert.equal(boot.sheetsWhenThemed, 0);
    assert.equal(await ground(page), 'rgb(17, 18, 25)');
    await context.close();
  });

  test('"system", nothing stored or a light choice on a dark system', async () => {
    for (const [theme, scheme, want, attr] of [
      ['system', 'dark', 'rgb(17, 18, 25)', null],
      [undefined, 'light', 'rgb(246, 246, 248)', null],
      ['light', 'dark', 'rgb(246, 246, 248)', 'light'],
    ]) {
      const { page, context } = await open({ theme, colorScheme: scheme });
      assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), attr);
      assert.equal(await ground(page), want, `${theme} on ${scheme}`);
      await context.close();
    }
  });

  test('the page loads under the policy with no violation, its fonts from its own origin', async () => {
    const { page, context } = await open({});
    await page.locator('nav[aria-label="Main"]').waitFor();
    assert.deepEqual(await problems(page), []);
    const fonts = await page.evaluate(() => ({
      sans: document.fonts.check('16px Geist'),
      family: getComputedStyle(document.querySelector('nav[aria-label="Main"]')).fontFamily,
    }));
    assert.equal(fonts.sans, true);
    assert.match(fonts.family, /^Geist/);
    const fontFiles = chromium.server.requests.filter((p) => p.startsWith('/fonts/'));
    assert.ok(fontFiles.length > 0 && fontFiles.every((p) => p.endsWith('.woff2')), fontFiles.join(' '));
    mkdirSync(screens, { recursive: true });
    await page.screenshot({ path: join(screens, 'first-page.png') });
    await context.close();
  });

  test('the first screen is drawn in its own faces, never in a fallback swapped later', async () => {
    const context = await chromium.browser.newContext({ viewport: { width: 1100, height: 700 } });
    // At the first element React puts into #root: whether the first screen's faces had loaded.
    await context.addInitScript(`(() => {
      new MutationObserver((_, observer) => {
        const root = document.getElementById('root');
        if (!root || root.childElementCount === 0) return;
        observer.disconnect();
        window.__fontsAtFirstRender = {
          sans: document.fonts.check('16px Geist'),
          serif: document.fonts.check("28px 'Source Serif 4'"),
        };
      }).observe(document, { childList: true, subtree: true });
    })();`);
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html`);
    await page.waitForFunction(() => window.__fontsAtFirstRender);
    assert.deepEqual(await page.evaluate(() => window.__fontsAtFirstRender), { sans: true, serif: true });
    // Their files are asked for by the page itself, before any script has run.
    const preloads = await page.evaluate(() =>
      [...document.querySelectorAll('link[rel=preload][as=font]')].map((l) => new URL(l.href).pathname),
    );
    assert.deepEqual(preloads.sort(), [
      '/fonts/geist-latin-wght-normal.woff2',
      '/fonts/source-serif-4-latin-opsz-normal.woff2',
    ]);
    await context.close();
  });

  test("before the code runs the window shows the frame's ground, rail and mark, then the frame itself in one step", async () => {
    const firstScreen = () =>
      page.evaluate(() => {
        const el = document.getElementById('first-screen');
        if (!el || getComputedStyle(el).display === 'none') return null;
        const box = (e) => {
          const r = e.getBoundingClientRect();
          return [r.left, r.top, r.width, r.height];
        };
        return {
          ground: getComputedStyle(el).backgroundColor,
          rail: box(el.querySelector('.first-screen-rail')),
          mark: box(el.querySelector('img')),
        };
      });
    let page;
    // With the scripts held back only the page's own first picture shows, in the mode the app paints.
    for (const [theme, scheme, ground] of [
      [undefined, 'light', 'rgb(246, 246, 248)'],
      [undefined, 'dark', 'rgb(17, 18, 25)'],
      ['light', 'dark', 'rgb(246, 246, 248)'],
      ['dark', 'light', 'rgb(17, 18, 25)'],
    ]) {
      const context = await chromium.browser.newContext({
        colorScheme: scheme,
        viewport: { width: 1100, height: 700 },
      });
      if (theme) await context.addInitScript(`localStorage.setItem('lumora-theme', '${theme}')`);
      await context.route('**/assets/*.js', (route) => route.abort());
      page = await context.newPage();
      await page.goto(`${chromium.server.origin}/index.html`);
      await page.waitForFunction(() => document.querySelector('#first-screen img')?.complete);
      const shown = await firstScreen();
      assert.equal(shown?.ground, ground, `${theme} on ${scheme}`);
      assert.deepEqual(shown.rail, [0, 0, 220, 700]);
      await context.close();
      if (theme || scheme === 'dark') continue;
      // The real frame draws its mark where the first picture had it, and the picture is gone in the
      // same change that put the frame in, so no blank frame comes between.
      const real = await chromium.browser.newContext({ viewport: { width: 1100, height: 700 } });
      await real.addInitScript(`(() => {
        new MutationObserver((_, observer) => {
          if (document.getElementById('first-screen') || !document.body) return;
          observer.disconnect();
          window.__rootWhenGone = document.getElementById('root')?.childElementCount ?? 0;
        }).observe(document, { childList: true, subtree: true });
      })();`);
      const app = await real.newPage();
      await app.goto(`${chromium.server.origin}/index.html`);
      const logo = app.locator('[data-slot=sidebar-rail] img');
      await logo.waitFor();
      const box = await logo.boundingBox();
      assert.deepEqual([box.x, box.y, box.width, box.height], shown.mark);
      assert.ok((await app.evaluate(() => window.__rootWhenGone)) > 0);
      await real.close();
    }
    // A companion window is too small for the frame and shows nothing of it.
    const small = await chromium.browser.newContext({ viewport: { width: 360, height: 520 } });
    await small.route('**/assets/*.js', (route) => route.abort());
    page = await small.newPage();
    await page.goto(`${chromium.server.origin}/index.html?surface=popover`);
    assert.equal(await firstScreen(), null);
    await small.close();
  });

  test('with the shell bridge the page asks the shell whether its window is fullscreen', async () => {
    // A viewport as large as the screen counts as covering it; only then is the shell asked.
    const { page, context } = await open({
      bridge: {
        'plugin:window|is_fullscreen': true,
        // A student who has finished setup, so the shell rather than the wizard shows.
        __store: { version: 3, completedAt: '2026-01-01T00:00:00.000Z' },
      },
    });
    await page.locator('nav[aria-label="Main"]').waitFor();
    await page.waitForFunction(() => document.documentElement.hasAttribute('data-fullscreen'));
    assert.equal(
      await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--titlebar-h')),
      '0px',
    );
    await context.close();
    const plain = await open({});
    await plain.page.locator('nav[aria-label="Main"]').waitFor();
    assert.equal(
      await plain.page.evaluate(() => document.documentElement.hasAttribute('data-fullscreen')),
      false,
    );
    await plain.context.close();
  });

  test('surface=orb mounts the companion surface, a capitalised value the main application', async () => {
    const orb = await open({ query: '?surface=orb' });
    assert.equal(await orb.page.locator('[data-surface="orb"]').count(), 1);
    assert.deepEqual(await problems(orb.page), []);
    await orb.context.close();
    const main = await open({ query: '?surface=Orb' });
    assert.equal(await main.page.locator('[data-slot="app-shell"]').count(), 1);
    await main.context.close();
  });

  test('reduced motion stops the sweeping and shining animations', async () => {
    const probe = (page) =>
      page.evaluate(() => {
        const out = {};
        for (const cls of ['animate-progress', 'animate-skeleton', 'materialize']) {
          const el = document.createElement('div');
          el.className = cls;
          document.body.appendChild(el);
          const s = getComputedStyle(el);
          out[cls] = `${s.animationName} ${s.animationDuration} ${s.animationIterationCount}`;
        }
        return out;
      });
    const moving = await open({});
    assert.deepEqual(await probe(moving.page), {
      'animate-progress': 'progress-sweep 1.2s infinite',
      'animate-skeleton': 'fade-in 0.4s 1',
      materialize: 'materialize 0.24s 1',
    });
    await moving.context.close();
    const still = await open({ reducedMotion: 'reduce' });
    assert.deepEqual(await probe(still.page), {
      'animate-progress': 'none 0s 1',
      'animate-skeleton': 'skeleton-pulse 1.6s infinite',
      materialize: 'fade-in 0.12s 1',
    });
    await still.context.close();
  });

  test('wheeling a list shows its overlay thumb, which fades a second later', async () => {
    const { page, context } = await open({});
    await page.evaluate(() => {
      const list = document.createElement('div');
      list.id = 'list';
      list.style.cssText =
        'position:fixed;z-index:100;left:100px;top:100px;width:300px;height:200px;overflow-y:auto';
      list.innerHTML = '<div style="height:2000px"></div>';
      document.body.appendChild(list);
    });
    await page.mouse.move(200, 200);
    await page.mouse.wheel(0, 400);
    const thumb = page.locator('.scroll-thumb[data-axis="y"][data-on]');
    await thumb.waitFor();
    const box = await thumb.boundingBox();
    assert.equal(Math.round(box.x + box.width), 399);
    assert.ok(box.height >= 28);
    await page.waitForFunction(() => !document.querySelector('.scroll-thumb[data-on]'), null, {
      timeout: 3000,
    });
    assert.deepEqual(await problems(page), []);
    await context.close();
  });
});
