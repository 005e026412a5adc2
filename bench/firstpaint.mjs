// First contentful paint from launch: the app's test host started as a student starts the app,
// beside a bare WebKitGTK window (the system's MiniBrowser under the same driver) started and
// sent to a small local page; and the size of the script chunks. Run under a display
// (bench/README.md).
import { mkdtempSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { freshHome, hostBinary } from '../tests/e2e/webdriver.mjs';
import { startBare } from './bare.mjs';
import { median } from './procs.mjs';

const runs = 5;

// The paint's time on the system clock, so it can be set against the moment of launch.
const fcp = `
  const e = performance.getEntriesByName('first-contentful-paint')[0];
  return e ? performance.timeOrigin + e.startTime : null;
`;

// The page's static first screen gives way to the app's own frame; the first look that finds the
// frame in place (looks are 25 ms apart, so the figure is late by up to that).
const frame = `
  const up = document.querySelector('[data-slot=app-shell]') && !document.getElementById('first-screen');
  return up ? performance.timeOrigin + performance.now() : null;
`;

async function waitForPaint(read, what = 'first contentful paint') {
  for (let i = 0; i < 400; i++) {
    const v = await read().catch(() => null);
    if (typeof v === 'number') return v;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`no ${what}`);
}

async function launches(start, { withFrame = false } = {}) {
  const times = [];
  const frames = [];
  for (let i = 0; i < runs; i++) {
    const view = await start();
    times.push((await waitForPaint(() => view.run(fcp))) - view.launchedAt);
    if (withFrame) frames.push((await waitForPaint(() => view.run(frame), 'frame')) - view.launchedAt);
    await view.stop();
  }
  return withFrame ? { paint: median(times), frame: median(frames) } : median(times);
}

async function bare() {
  const dir = mkdtempSync(join(tmpdir(), 'lumora-bench-'));
  const page = join(dir, 'index.html');
  writeFileSync(page, '<!doctype html><title>bare</title><h1>A bare page</h1><p>Some text.</p>');
  return launches(async () => {
    const view = await startBare();
    await view.navigate(`file://${page}`);
    return view;
  });
}

const app = () =>
  launches(() => startBare({ binary: hostBinary, env: { ...process.env, ...freshHome() } }), {
    withFrame: true,
  });

// The page's own chunks: workers (file extraction, PDF reading) load in their own thread, on demand.
function scripts() {
  const dir = join(process.cwd(), 'dist', 'assets');
  const sizes = readdirSync(dir)
    .filter((f) => /\.m?js$/.test(f) && !/\.worker-/.test(f))
    .map((f) => statSync(join(dir, f)).size)
    .sort((a, b) => b - a);
  return { count: sizes.length, largest: sizes[0] };
}

const bareMs = await bare();
const { paint: appMs, frame: frameMs } = await app();
const { count, largest } = scripts();
console.log(`first contentful paint from launch, median of ${runs} launches`);
console.log(`app        ${appMs.toFixed(0).padStart(6)} ms`);
console.log(`bare view  ${bareMs.toFixed(0).padStart(6)} ms`);
console.log(`ratio      ${(appMs / bareMs).toFixed(2).padStart(6)} x   goal <= 1.30 x`);
console.log(
  `app frame  ${frameMs.toFixed(0).padStart(6)} ms  (the app's own frame in place of the first screen)`,
);
console.log(
  `scripts    ${count} page chunks, the largest ${(largest / 1024).toFixed(0)} KiB (one chunk held every page: 934 KB)`,
);
