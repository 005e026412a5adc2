// A unit's Notes view with 10,000 notes in the real app: ready after a reload (cold) and on a
// second visit (warm), and a filter keystroke; beside a plain read of the same files from disk
// and a plain filter of the same titles in the page. Run under a display (bench/README.md).
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { appDataDir, freshHome, Session } from '../tests/e2e/webdriver.mjs';
import { seenTour } from './seed.mjs';

const count = 10_000;
const filler = 'Cells divide by mitosis; the phases are prophase, metaphase, anaphase and telophase. '.repeat(
  8,
);

const home = freshHome();
const notes = join(home.HOME, 'Documents', 'Lumora');
const unit = join(notes, 'COMP1000');
mkdirSync(unit, { recursive: true });
writeFileSync(join(unit, '_unit.md'), '# COMP1000\n');
for (let i = 0; i < count; i++) {
  const dir = join(unit, 'Notes', `Topic ${i % 100}`);
  if (i < 100) mkdirSync(dir, { recursive: true });
  writeFileSync(
    join(dir, `Note ${i}.md`),
    `# Note ${i}\n\nSee [[Note ${(i + 1) % count}]] #tag${i % 50}\n\n${filler}\n`,
  );
}
const data = appDataDir(home);
mkdirSync(data, { recursive: true });
writeFileSync(join(data, 'settings.json'), JSON.stringify({ vaultPath: notes }));

// A plain read: every note's bytes from disk, nothing parsed.
function plainRead() {
  const start = performance.now();
  let bytes = 0;
  for (const topic of readdirSync(join(unit, 'Notes')))
    for (const name of readdirSync(join(unit, 'Notes', topic)))
      bytes += readFileSync(join(unit, 'Notes', topic, name)).length;
  return { ms: performance.now() - start, bytes };
}

const seed = `
  ${seenTour}
  const day = new Date(); day.setHours(17, 0, 0, 0);
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'm1', unit: 'COMP1000', name: 'Essay', weight: 40, due: day.toISOString(), kind: 'assignment' },
  ]));
  location.hash = '#/today';
  location.reload();
  return true;
`;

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
await s.run(seed);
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
