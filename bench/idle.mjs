// The CPU an app left open uses on each page, ten seconds after it was opened, beside a bare
// WebKitGTK window on a small local page. Run under a display (bench/README.md).
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { appPid, bareWebView, cpuShare } from './procs.mjs';
import { weekSeed } from './seed.mjs';

const settleMs = 10_000;
const measureMs = 10_000;
const goal = 0.02;

const pages = [
  '/today',
  '/calendar',
  '/deadlines',
  '/units',
  '/units/COMP1000',
  '/units/COMP1000/notes',
  '/settings/connections',
  '/settings/general',
  '/settings/help',
];

const pct = (share) => `${(share * 100).toFixed(2).padStart(6)} %`;

async function bare() {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'index.html');
  writeFileSync(page, '<!doctype html><title>bare</title><h1>A bare page</h1><p>Nothing moves here.</p>');
  const child = bareWebView(`file://${page}`);
  await new Promise((r) => setTimeout(r, settleMs));
  const share = await cpuShare(child.pid, measureMs);
  child.kill();
  return share;
}

const base = await bare();
const s = await Session.start();
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
await s.run(weekSeed);
await new Promise((r) => setTimeout(r, 300));
await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
const app = appPid(s.driver.pid);
console.log(`idle CPU, share of one core, ${measureMs / 1000} s after ${settleMs / 1000} s open`);
console.log(`${'bare web view'.padEnd(28)}${pct(base)}`);
let worst = 0;
for (const page of pages) {
  await s.run(`location.hash = arguments[0]; return true;`, `#${page}`);
  await new Promise((r) => setTimeout(r, settleMs));
  const share = await cpuShare(app, measureMs);
  worst = Math.max(worst, share);
  console.log(`${page.padEnd(28)}${pct(share)}   bare ${pct(base)}   goal < ${pct(goal)}`);
}
await s.stop();
console.log(`worst page ${pct(worst)}: ${worst < goal ? 'meets' : 'misses'} the goal`);
