// Deadlines with 10,000 assessments in the real app: the time from opening the page to its first
// row drawn, the nodes in the list, and the frame rate while it scrolls, the first time (code not
// yet compiled, layers not yet made) and again; beside a plain list of the same length in a bare
// WebKitGTK window, scrolled the same way. Run under a display (bench/README.md).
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

async function app() {
  const s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.run(seed);
  await new Promise((r) => setTimeout(r, 300));
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 30000);
  const first = await s.run(`
    const start = performance.now();
    location.hash = '#/deadlines';
    for (;;) {
      await new Promise((r) => requestAnimationFrame(r));
      if (document.querySelector('[data-slot=data-grid] [role=rowgroup] [role=row]')) break;
      if (performance.now() - start > 60000) throw new Error('no row');
    }
    return performance.now() - start;
  `);
  const nodes = await s.eval(`document.querySelector('[data-slot=data-grid]').querySelectorAll('*').length`);
  const fps = await s.run(scrollScript);
  const warm = await s.run(scrollScript);
  await s.stop();
  return { first, nodes, fps, warm };
}

async function bare() {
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

const b = await bare();
const a = await app();
const row = (name, x) =>
  `${name.padEnd(12)}${x.first.toFixed(0).padStart(8)} ms${String(x.nodes).padStart(10)} nodes${x.fps.toFixed(1).padStart(8)} fps${x.warm.toFixed(1).padStart(8)} fps`;
console.log(
  `a list of ${count.toLocaleString('en')} rows: first screen, nodes in the list, scrolling the first time and again`,
);
console.log(row('Deadlines', a));
console.log(row('bare list', b));
console.log(
  `first screen goal < 200 ms; scrolling ${(a.fps / b.fps).toFixed(2)} x the bare list the first time, ${(a.warm / b.warm).toFixed(2)} x again; goal >= 0.90 x`,
);
