// The app's memory after start and after each of five loops over every page, beside a bare
// WebKitGTK window on a small local page. Run under a display (bench/README.md).
//
// With --collect the app is driven through WebKit's inspector instead of the web driver, and each
// loop ends with a full collection of the page's script heap; beside the process figures it
// prints the web process's memory by kind as the inspector counts it (the script heap, the rest),
// so a heap that grows can be told from garbage not yet collected.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { inspectApp } from './inspector.mjs';
import { appPid, bareWebView, memoryMiB, privateByProcess } from './procs.mjs';
import { everyPage, weekSeed, weekStorage } from './seed.mjs';

const settleMs = 8_000;
const dwellMs = 1_500;
const loops = Number(process.env.LOOPS ?? 5);
const collect = process.argv.includes('--collect');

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

/** The app under the web driver: runs scripts in its page, as the tests do. */
async function driven() {
  const s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  await s.run(weekSeed);
  await sleep(300);
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  return {
    pid: appPid(s.driver.pid),
    open: (hash) => s.run(`location.hash = arguments[0]; return true;`, hash),
    settled: async () => '',
    stop: () => s.stop(),
  };
}

/** The app under the inspector: each loop ends with a full collection. */
async function inspected() {
  const i = await inspectApp();
  const shell = '!!document.querySelector("[data-slot=app-shell]")';
  await i.waitFor(shell);
  await i.evaluate(`(() => { ${weekStorage}; window.__beforeReload = true; location.reload(); })()`);
  await i.waitFor(`!window.__beforeReload && ${shell}`);
  return {
    pid: i.app.pid,
    open: (hash) => i.evaluate(`location.hash = ${JSON.stringify(hash)}`),
    async settled() {
      // Twice: the first collection runs the finalisers whose objects the second one frees.
      await i.collect();
      await i.collect();
      await sleep(2_000);
      const kinds = await i.memory();
      const m = (n) => `${((n ?? 0) / 2 ** 20).toFixed(0)} MiB`;
      return `script heap ${m(kinds.javascript)}, the rest of the web process ${m(kinds.other)}`;
    },
    stop: async () => i.stop(),
  };
}

const base = await bare();
const s = collect ? await inspected() : await driven();
await sleep(settleMs);
const app = s.pid;
const kinds = await s.settled();
const start = memoryMiB(app);
console.log('memory of the process and its web processes: proportional set size, and its private part');
console.log(row('bare web view', base));
console.log(row('app after start', start, `${(start.pss / base.pss).toFixed(2)}× bare`));
console.log(`${''.padEnd(24)}private MiB by process: ${byProcess(app)}`);
if (kinds) console.log(`${''.padEnd(24)}after a collection: ${kinds}`);
const after = [];
for (let loop = 1; loop <= loops; loop++) {
  for (const page of everyPage) {
    await s.open(`#${page}`);
    await sleep(dwellMs);
  }
  // Back to the first screen, and time for the collector, so each loop ends in the same state.
  await s.open('#/today');
  await sleep(settleMs);
  const kinds = await s.settled();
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
  if (kinds) console.log(`${''.padEnd(24)}after a collection: ${kinds}`);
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
