// Deadlines with 10,000 assessments in the real app: the time from opening the page to its first
// row drawn, opened while the app is still starting (its code not fetched yet), on a first visit
// once it has started (the code fetched but never run) and on a second; the nodes in the list;
// and the frame rate while it scrolls, the first time (code not yet compiled, layers not yet made)
// and again; beside a plain list of the same length in a bare WebKitGTK window, scrolled the same
// way. Run under a display (bench/README.md).
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { startBare } from './bare.mjs';
import { scrollScript as scrollFrames } from './scroll.mjs';
import { seenTour } from './seed.mjs';

const count = 10_000;
const scrollMs = 3000;

const seed = `
  ${seenTour}
  const day = (offset) => {
    const d = new Date();
    d.setHours(17, 0, 0, 0);
    d.setDate(d.getDate() + offset);
    return d.toISOString();
  };
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events: [{ uid: 'l1', start: day(0), end: day(0), title: 'Lecture', unit: 'COMP1000', where: 'Hall' }],
    source: { kind: 'file', label: 'week.ics', importedAt: new Date().toISOString() },
  }));
  localStorage.setItem('lumora-manual', JSON.stringify(Array.from({ length: ${count} }, (_, i) => ({
    id: 'm' + i, unit: 'COMP1000', name: 'Assessment ' + i, weight: 1, due: day(i % 300), kind: 'assignment',
  }))));
  location.hash = '#/today';
  location.reload();
  return true;
`;

const scrollScript = scrollFrames(scrollMs);

// Opens Deadlines from Today and answers the time until its first row is drawn.
const openDeadlines = `
  const start = performance.now();
  location.hash = '#/deadlines';
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (document.querySelector('[data-slot=data-grid] [role=rowgroup] [role=row]')) break;
    if (performance.now() - start > 60000) throw new Error('no row');
  }
  return performance.now() - start;
`;

// Waits until the app has finished starting: a second of frames with none held back over 100 ms
// (the first screen drawn and the other pages' code fetched), or 20 seconds.
const settle = `
  const start = performance.now();
  let last = start;
  let calm = start;
  while (performance.now() - start < 20000 && last - calm < 1000) {
    await new Promise((r) => requestAnimationFrame(r));
    const t = performance.now();
    if (t - last > 100) calm = t;
    last = t;
  }
  return true;
`;

/** The app on Today with the seeded study data, as soon as its frame is there. */
async function started() {
  const s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.run(seed);
  await new Promise((r) => setTimeout(r, 300));
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 30000);
  return s;
}

async function app() {
  // Opened the moment the frame appears, while the app is still starting.
  const early = await started();
  const atStart = await early.run(openDeadlines);
  await early.stop();

  const s = await started();
  await s.run(settle);
  const first = await s.run(openDeadlines);
  // Back to Today and in again: the page's code has run once, the study data is the same.
  await s.run(`
    location.hash = '#/today';
    while (document.querySelector('[data-slot=data-grid]')) await new Promise((r) => requestAnimationFrame(r));
    return true;
  `);
  await new Promise((r) => setTimeout(r, 1000));
  const again = await s.run(openDeadlines);
  const nodes = await s.eval(`document.querySelector('[data-slot=data-grid]').querySelectorAll('*').length`);
  const [width, height] = await s.eval('[innerWidth, innerHeight]');
  const fps = await s.run(scrollScript);
  const warm = await s.run(scrollScript);
  await s.stop();
  return { atStart, first, again, nodes, fps, warm, view: { width, height } };
}

// In a view as large as the app's: under software drawing a frame costs what its pixels cost.
async function bare(size) {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'list.html');
  const rows = Array.from(
    { length: count },
    (_, i) =>
      `<li><span>Assessment ${i}</span> <span>COMP1000</span> <span>Due in ${i % 300} days</span></li>`,
  ).join('');
  writeFileSync(
    page,
    `<!doctype html><title>list</title><style>li{height:50px;border-bottom:1px solid #ddd}</style><ul>${rows}</ul>`,
  );
  const view = await startBare();
  await view.sizeView(size);
  await view.navigate(`file://${page}`);
  const first = await view.eval(
    `(performance.getEntriesByName('first-contentful-paint')[0] || { startTime: NaN }).startTime`,
  );
  const nodes = await view.eval(`document.querySelector('ul').querySelectorAll('*').length`);
  const fps = await view.run(scrollScript);
  const warm = await view.run(scrollScript);
  await view.stop();
  return { first, nodes, fps, warm };
}

const a = await app();
const b = await bare(a.view);
const ms = (v) => (v === undefined ? ' '.repeat(11) : `${v.toFixed(0).padStart(8)} ms`);
const row = (name, x) =>
  `${name.padEnd(12)}${ms(x.atStart)}${ms(x.first)}${ms(x.again)}${String(x.nodes).padStart(10)} nodes${x.fps.toFixed(1).padStart(8)} fps${x.warm.toFixed(1).padStart(8)} fps`;
console.log(
  `a list of ${count.toLocaleString('en')} rows: first screen while the app starts, on a first visit once started and on a second; nodes in the list; scrolling the first time and again (both views ${a.view.width} x ${a.view.height})`,
);
console.log(row('Deadlines', a));
console.log(row('bare list', b));
console.log(
  `first screen goal < 200 ms on a first visit and a second; scrolling ${(a.fps / b.fps).toFixed(2)} x the bare list the first time, ${(a.warm / b.warm).toFixed(2)} x again; goal >= 0.90 x`,
);
