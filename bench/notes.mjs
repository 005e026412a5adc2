// A unit's Notes view with 10,000 notes in the real app: ready after a reload (cold) and on a
// second visit (warm), and a filter keystroke; beside a plain read of the same files from disk
// and a plain filter of the same titles in the page. Run under a display (bench/README.md).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { notesFolderHome } from './notesFolder.mjs';
import { unitSeed } from './seed.mjs';

const count = 10_000;
const { home, unit } = notesFolderHome(count);

// A plain read: every note's bytes from disk, nothing parsed.
function plainRead() {
  const start = performance.now();
  let bytes = 0;
  for (const topic of readdirSync(join(unit, 'Notes')))
    for (const name of readdirSync(join(unit, 'Notes', topic)))
      bytes += readFileSync(join(unit, 'Notes', topic, name)).length;
  return { ms: performance.now() - start, bytes };
}

const ready = (path) => `
  const start = performance.now();
  location.hash = ${JSON.stringify(path)};
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (document.querySelector('input[aria-label="Filter notes"]')) break;
    if (performance.now() - start > 120000) throw new Error('the notes never showed');
  }
  return performance.now() - start;
`;

// Types the filter and waits for the frame that shows the narrowed list. Only the list's own
// section is read each frame, so the wait costs about what the plain filter's one frame does.
const keystroke = `
  const input = document.querySelector('input[aria-label="Filter notes"]');
  const list = input.closest('[data-slot=section]');
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const before = list.textContent;
  const start = performance.now();
  set.call(input, 'Note 99');
  input.dispatchEvent(new Event('input', { bubbles: true }));
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (list.textContent !== before) break;
    if (performance.now() - start > 30000) throw new Error('the filter never answered');
  }
  const ms = performance.now() - start;
  set.call(input, '');
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return ms;
`;

const plainFilter = `
  const titles = Array.from({ length: ${count} }, (_, i) => 'Note ' + i);
  const start = performance.now();
  const shown = titles.filter((t) => t.toLowerCase().includes('note 99'));
  document.body.dataset.shown = String(shown.length);
  await new Promise((r) => requestAnimationFrame(r));
  return performance.now() - start;
`;

const disk = plainRead();
const s = await Session.start({ home });
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
await s.run(unitSeed);
await new Promise((r) => setTimeout(r, 300));
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 30000);
const cold = await s.run(ready('#/units/COMP1000/notes'));
await s.run(`location.hash = '#/today'; return true;`);
await new Promise((r) => setTimeout(r, 500));
const warm = await s.run(ready('#/units/COMP1000/notes'));
const key = await s.run(keystroke);
const filter = await s.run(plainFilter);
await s.stop();

const f = (ms) => `${ms.toFixed(0).padStart(7)} ms`;
console.log(
  `a unit's Notes view with ${count.toLocaleString('en')} notes (${(disk.bytes / 1e6).toFixed(1)} MB)`,
);
console.log(
  `ready, cold      ${f(cold)}   goal < 2000 ms; a plain read of the files from disk ${f(disk.ms)}`,
);
console.log(`ready, warm      ${f(warm)}   goal < 300 ms`);
console.log(`a keystroke      ${f(key)}   goal < 50 ms; a plain filter of the titles ${f(filter)}`);
