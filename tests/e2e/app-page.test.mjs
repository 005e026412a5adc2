import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

let s;
before(async () => {
  s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app]")');
});
after(async () => {
  await s?.stop();
});

test("the app's window shows the booted page in the app's fonts and tokens", async () => {
  const r = await s.run(`
    await document.fonts.ready;
    const h1 = document.querySelector('h1');
    return {
      thumbs: document.documentElement.hasAttribute('data-scroll-thumbs'),
      sheets: [...document.styleSheets].map((x) => new URL(x.href).pathname.replace(/-[\\w-]+\\.css$/, '.css')),
      titleFont: getComputedStyle(h1).fontFamily,
      geist: document.fonts.check('16px Geist'),
      serif: document.fonts.check('28px "Source Serif 4"'),
      ink: getComputedStyle(h1).color,
    };
  `);
  assert.deepEqual(r.sheets, ['/fonts.css', '/assets/styles.css']);
  assert.equal(r.thumbs, true);
  assert.match(r.titleFont, /^"Source Serif 4"/);
  assert.equal(r.geist, true);
  assert.equal(r.serif, true);
  assert.match(r.ink, /^rgb\(27, 29, 41\)|^rgb\(242, 243, 247\)/);
});
