// The welcome tour in the real app: after setup the first Today starts it by itself, Escape
// leaves it with a record, and the next launch of the page does not start it again.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session } from './webdriver.mjs';

const screens = join(process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens'), 'tour');
const callout = `document.querySelector('[data-tour-overlay] [role="dialog"]')`;

let s;
before(async () => {
  s = await Session.start();
});
after(async () => {
  await s?.stop();
});

test('after setup the tour opens once by itself on Today, and Escape leaves it for good', async () => {
  await s.waitFor(`${callout}?.textContent.includes('Welcome to Lumora')`);
  assert.equal(await s.eval('location.hash'), '#/today');
  mkdirSync(screens, { recursive: true });
  writeFileSync(join(screens, 'app-welcome.png'), await s.screenshot());

  await s.eval(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })), true`);
  await s.waitFor(`!document.querySelector('[data-tour-overlay]')`);
  assert.equal(JSON.parse(await s.eval(`localStorage.getItem('lumora-tour')`)).how, 'skipped');

  await s.reload();
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await s.eval(`!!document.querySelector('[data-tour-overlay]')`), false);
});
