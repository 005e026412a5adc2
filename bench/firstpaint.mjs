// First contentful paint of the app after a reload, beside a bare WebKitGTK window (the system's
// MiniBrowser under the same driver) loading a small local page; and the size of the script the
// first screen waits for. Run under a display (bench/README.md).
import { mkdtempSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Session } from '../tests/e2e/webdriver.mjs';
import { startBare } from './bare.mjs';
import { median } from './procs.mjs';

const runs = 7;

const fcp = `
  const e = performance.getEntriesByName('first-contentful-paint')[0];
  return e ? e.startTime : null;
`;

async function waitForPaint(read) {
  for (let i = 0; i < 200; i++) {
    const v = await read().catch(() => null);
    if (typeof v === 'number') return v;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no first contentful paint');
}

/** The bare window: a page with a heading and a paragraph. */
async function bare() {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'index.html');
  writeFileSync(page, '<!doctype html><title>bare</title><h1>A bare page</h1><p>Some text.</p>');
  const view = await startBare();
  const times = [];
  for (let i = 0; i < runs; i++) {
    await view.navigate(`file://${page}?${i}`);
    times.push(await waitForPaint(() => view.run(fcp)));
  }
  await view.stop();
  return median(times);
}

async function app() {
  const s = await Session.start();
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  const times = [];
  for (let i = 0; i < runs; i++) {
    await s.run('setTimeout(() => location.reload(), 0); return true;');
    await new Promise((r) => setTimeout(r, 200));
    times.push(await waitForPaint(() => s.run(fcp)));
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  }
  await s.stop();
  return median(times);
}

function scripts() {
  const dir = join(process.cwd(), 'dist', 'assets');
  const sizes = readdirSync(dir)
    .filter((f) => f.endsWith('.js'))
    .map((f) => statSync(join(dir, f)).size)
    .sort((a, b) => b - a);
  return { count: sizes.length, largest: sizes[0] };
}

const bareMs = await bare();
const appMs = await app();
const { count, largest } = scripts();
console.log(`first contentful paint, median of ${runs} reloads`);
console.log(`app        ${appMs.toFixed(0).padStart(6)} ms`);
console.log(`bare view  ${bareMs.toFixed(0).padStart(6)} ms`);
console.log(`ratio      ${(appMs / bareMs).toFixed(2).padStart(6)} x   goal <= 1.30 x`);
console.log(
  `scripts    ${count} chunks, the largest ${(largest / 1024).toFixed(0)} KiB (one chunk held every page: 934 KB)`,
);
