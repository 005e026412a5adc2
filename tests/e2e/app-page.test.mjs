import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

let s;
before(async () => {
  s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
});
after(async () => {
  await s?.stop();
});

test("the app's window shows the booted page in the app's fonts and tokens", async () => {
  const r = await s.run(`
    await document.fonts.ready;
    // The product's name in the sidebar; the serif face is loaded on demand, as a page title would.
    const name = document.querySelector('[data-slot="sidebar-rail"] .type-body-strong');
    await document.fonts.load('28px "Source Serif 4"');
    return {
      thumbs: document.documentElement.hasAttribute('data-scroll-thumbs'),
      // The build's own sheets without their content hash.
      sheets: [...document.styleSheets].map((x) => new URL(x.href).pathname.replace(/^(\\/assets\\/\\w+)-[\\w-]+\\.css$/, '$1.css')),
      titleFont: getComputedStyle(name).fontFamily,
      geist: document.fonts.check('16px Geist'),
      serif: document.fonts.check('28px "Source Serif 4"'),
      ink: getComputedStyle(name).color,
    };
  `);
  assert.deepEqual(r.sheets, ['/fonts.css', '/first-screen.css', '/assets/styles.css']);
  assert.equal(r.thumbs, true);
  assert.match(r.titleFont, /^Geist/);
  assert.equal(r.geist, true);
  assert.equal(r.serif, true);
  assert.match(r.ink, /^rgb\(27, 29, 41\)|^rgb\(242, 243, 247\)/);
});
