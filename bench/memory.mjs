// The app's memory after start and after each of five loops over every page, beside a bare
// WebKitGTK window on a small local page. Run under a display (bench/README.md).
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { appPid, bareWebView, memoryMiB, privateByProcess } from './procs.mjs';
import { weekSeed } from './seed.mjs';

const settleMs = 8_000;
const dwellMs = 1_500;
const loops = 5;

const pages = [
  '/today',
  '/calendar',
  '/deadlines',
  '/revise',
  '/brain',
  '/units',
  '/units/COMP1000',
  '/units/COMP1000/weeks',
  '/units/COMP1000/weeks/1',
  '/units/COMP1000/assessments',
  '/units/COMP1000/files',
  '/units/COMP1000/notes',
  ...['connections', 'general', 'vessa', 'ai', 'memory', 'privacy', 'help'].map((s) => `/settings/${s}`),
];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const byProcess = (root) =>
  Object.entries(privateByProcess(root))
    .filter(([, m]) => m >= 1)
    .map(([name, m]) => `${name} ${m.toFixed(0)}`)
    .join(', ');
const mib = (n) => `${n.toFixed(0).padStart(5)} MiB`;
const row = (label, m, against) =>
  `${label.padEnd(24)}${mib(m.pss)} ${mib(m.private)} private${against ? `   ${against}` : ''}`;

async function bare() {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'index.html');
  writeFileSync(page, '<!doctype html><title>bare</title><h1>A bare page</h1><p>Nothing moves here.</p>');
  const child = bareWebView(`file://${page}`);
  await sleep(settleMs);
  const used = memoryMiB(child.pid);
  child.kill();
  return used;
}

const base = await bare();
const s = await Session.start();
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
await s.run(weekSeed);
await sleep(300);
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
await sleep(settleMs);
const app = appPid(s.driver.pid);
const start = memoryMiB(app);
console.log('memory of the process and its web processes: proportional set size, and its private part');
console.log(row('bare web view', base));
console.log(row('app after start', start, `${(start.pss / base.pss).toFixed(2)}× bare`));
console.log(`${''.padEnd(24)}private MiB by process: ${byProcess(app)}`);
const after = [];
for (let loop = 1; loop <= loops; loop++) {
  for (const page of pages) {
    await s.run(`location.hash = arguments[0]; return true;`, `#${page}`);
    await sleep(dwellMs);
  }
  // Back to the first screen, and time for the collector, so each loop ends in the same state.
  await s.run(`location.hash = '#/today'; return true;`);
  await sleep(settleMs);
  const used = memoryMiB(app);
  after.push(used);
  console.log(
    row(
      `after loop ${loop}`,
      used,
      `${(used.pss / start.pss).toFixed(2)}× start   ${(used.pss / base.pss).toFixed(2)}× bare`,
    ),
  );
  console.log(`${''.padEnd(24)}private MiB by process: ${byProcess(app)}`);
}
await s.stop();
const worst = Math.max(...after.map((m) => m.pss)) / start.pss;
// Judged on the private part: the shared part moves with whatever else runs on the machine.
const growth = (after.at(-1).private - after[0].private) / after[0].private;
console.log(
  `every page visited: ${worst.toFixed(2)}× start (goal within 2×): ${worst <= 2 ? 'meets' : 'misses'} the goal`,
);
const step = (after.at(-1).private - after.at(-2).private) / after.at(-2).private;
console.log(
  `private memory, the last loop against the one before: ${step >= 0 ? '+' : ''}${(step * 100).toFixed(1)} %`,
);
console.log(
  `private memory, loop ${loops} against loop 1: ${growth >= 0 ? '+' : ''}${(growth * 100).toFixed(1)} % (goal flat, within 5 %): ${
    Math.abs(growth) <= 0.05 ? 'meets' : 'misses'
  } the goal`,
);
