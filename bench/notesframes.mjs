// A unit's Notes view in the real app with 2,000 and 10,000 notes: the frame rate while its list
// scrolls, the first time (code not yet compiled, layers not yet made) and again, beside a plain
// list of as many rows in a bare WebKitGTK window, scrolled the same way. Every fold is open: the
// filter is set to a word every note's title holds. Run under a display (bench/README.md).
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { startBare } from './bare.mjs';
import { notesFolderHome } from './notesFolder.mjs';
import { scrollScript } from './scroll.mjs';
import { unitSeed } from './seed.mjs';

const counts = [2_000, 10_000];
const scroll = scrollScript(3000);

const input = 'input[aria-label="Filter notes"]';
const list = `document.querySelector('${input}').closest('[data-slot=section]')`;

async function app(count) {
  const { home } = notesFolderHome(count);
  const s = await Session.start({ home });
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.run(unitSeed);
  await new Promise((r) => setTimeout(r, 300));
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 30000);
  // Polled from outside the page, so a slow first build on a busy machine outlasts no script.
  await s.run(`location.hash = '#/units/COMP1000/notes'; return true;`);
  await s.waitFor(`!!document.querySelector('${input}')`, 120000);
  await s.fill(input, 'Note');
  await s.waitFor(`!!${list}.querySelector('[data-index] a')`, 120000);
  await new Promise((r) => setTimeout(r, 500));
  const nodes = await s.eval(`${list}.querySelectorAll('*').length`);
  const [width, height] = await s.eval('[innerWidth, innerHeight]');
  const fps = await s.run(scroll);
  const warm = await s.run(scroll);
  await s.stop();
  return { nodes, fps, warm, view: { width, height } };
}

// As many rows as the view lists: a fold for Notes, one for each topic, and the notes; in a view as
// large as the app's, since under software drawing a frame costs what its pixels cost.
async function bare(count, size) {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'notes.html');
  const rows = ['<li>Notes <span>100</span></li>'];
  for (let t = 0; t < 100; t++) {
    rows.push(`<li>Topic ${t} <span>${Math.ceil((count - t) / 100)}</span></li>`);
    for (let i = t; i < count; i += 100) rows.push(`<li>Note ${i}</li>`);
  }
  writeFileSync(
    page,
    `<!doctype html><title>notes</title><style>li{height:30px}</style><ul>${rows.join('')}</ul>`,
  );
  const view = await startBare();
  await view.sizeView(size);
  await view.navigate(`file://${page}`);
  const nodes = await view.eval(`document.querySelector('ul').querySelectorAll('*').length`);
  const fps = await view.run(scroll);
  const warm = await view.run(scroll);
  await view.stop();
  return { nodes, fps, warm };
}

const row = (name, x) =>
  `${name.padEnd(14)}${String(x.nodes).padStart(8)} nodes${x.fps.toFixed(1).padStart(8)} fps${x.warm.toFixed(1).padStart(8)} fps`;
console.log(
  "a unit's Notes view, every fold open: nodes in the list, scrolling the first time and again (the bare view as large as the app's)",
);
for (const count of counts) {
  const a = await app(count);
  const b = await bare(count, a.view);
  const n = count.toLocaleString('en');
  console.log(row(`${n} notes`, a));
  console.log(row('bare list', b));
  console.log(
    `  ${(a.fps / b.fps).toFixed(2)} x the bare list the first time, ${(a.warm / b.warm).toFixed(2)} x again; goal >= 0.90 x`,
  );
}
