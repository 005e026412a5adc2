// The web layer's own memory over repeated loops over every page, in Chromium: the built page with
// a stand-in shell (the week's timetable and a small notes folder), and after each loop back on
// the first screen a forced collection, so what is left is what something still holds. Prints the
// script heap in use and the page's documents, nodes and event listeners; beside them, the same
// figures for a bare page. No display needed.
//
// With --snapshot, takes a heap snapshot after the second loop and after the last, prints what grew
// between them by kind (compiled code, which the engine keeps and tiers up as it runs, against the
// page's own objects and strings) and the object kinds that grew most, and writes both
// (heap-2.heapsnapshot, heap-N.heapsnapshot in the working folder) to open in DevTools.
import { writeFileSync } from 'node:fs';

import { launchChromium, serveDist } from '../tests/e2e/browser.mjs';
import { graphFiles } from './graphFolder.mjs';
import { everyPage, weekStorage } from './seed.mjs';
import { standInShell } from './standInShell.mjs';

const loops = Number(process.env.LOOPS ?? 8);
const dwellMs = 1_000;
const settleMs = 3_000;
const notes = 200;
const snapshots = process.argv.includes('--snapshot');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** What the page holds once everything unreachable is collected. */
async function held(cdp) {
  // The inspector keeps what the page logged, with its arguments: not the page's own memory.
  await cdp.send('Runtime.discardConsoleEntries');
  // Twice: the first pass runs finalisers whose objects the second one frees.
  for (let i = 0; i < 2; i++) await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const { documents, nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
  return { heap: usedSize / 2 ** 20, documents, nodes, listeners: jsEventListeners };
}

async function snapshot(cdp, file) {
  const chunks = [];
  const take = (e) => chunks.push(e.chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', take);
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  cdp.off('HeapProfiler.addHeapSnapshotChunk', take);
  const text = chunks.join('');
  writeFileSync(file, text);
  return sizes(JSON.parse(text));
}

const kindOf = (type) =>
  ({
    code: 'compiled code',
    string: 'strings',
    'concatenated string': 'strings',
    'sliced string': 'strings',
    native: 'engine and page objects',
    'object shape': 'object shapes',
    object: 'script objects',
    closure: 'script objects',
    array: 'script objects',
    regexp: 'script objects',
  })[type] ?? 'other';

/** Bytes held by each kind, and by each script object's constructor, in a snapshot. */
function sizes({ snapshot: { meta }, nodes, strings }) {
  const width = meta.node_fields.length;
  const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((f) => meta.node_fields.indexOf(f));
  const types = meta.node_types[typeAt];
  const byKind = new Map();
  const byName = new Map();
  for (let i = 0; i < nodes.length; i += width) {
    const kind = kindOf(types[nodes[i + typeAt]]);
    const size = nodes[i + sizeAt];
    byKind.set(kind, (byKind.get(kind) ?? 0) + size);
    if (kind === 'script objects' || kind === 'engine and page objects') {
      const name = strings[nodes[i + nameAt]].slice(0, 60);
      byName.set(name, (byName.get(name) ?? 0) + size);
    }
  }
  return { byKind, byName };
}

function growth(before, after, key) {
  const names = new Set([...before[key].keys(), ...after[key].keys()]);
  return [...names]
    .map((n) => [n, ((after[key].get(n) ?? 0) - (before[key].get(n) ?? 0)) / 1024])
    .sort((a, b) => b[1] - a[1]);
}

const row = (label, m, against) =>
  `${label.padEnd(18)}${m.heap.toFixed(2).padStart(7)} MiB heap ${String(m.documents).padStart(4)} documents ${String(
    m.nodes,
  ).padStart(7)} nodes ${String(m.listeners).padStart(6)} listeners${against ? `   ${against}` : ''}`;

const server = await serveDist();
const browser = await launchChromium();
const after = [];
const taken = [];
try {
  const bare = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await bare.setContent('<!doctype html><title>bare</title><h1>A bare page</h1><p>Nothing moves here.</p>');
  const base = await held(await bare.context().newCDPSession(bare));
  await bare.close();

  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await context.addInitScript(standInShell(graphFiles(notes), weekStorage));
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  await page.goto(`${server.origin}/index.html#/today`);
  await page.locator('[data-slot=app-shell]').waitFor({ timeout: 60_000 });
  await sleep(settleMs);
  const start = await held(cdp);
  console.log("the page's memory after a forced collection, back on the first screen");
  console.log(row('bare page', base));
  console.log(row('after start', start));
  for (let loop = 1; loop <= loops; loop++) {
    for (const path of everyPage) {
      await page.evaluate((hash) => (location.hash = hash), `#${path}`);
      await sleep(dwellMs);
    }
    await page.evaluate(() => (location.hash = '#/today'));
    await sleep(settleMs);
    const m = await held(cdp);
    after.push(m);
    const step = after.length > 1 ? m.heap - after.at(-2).heap : m.heap - start.heap;
    console.log(
      row(`after loop ${loop}`, m, `${step >= 0 ? '+' : ''}${step.toFixed(2)} MiB on the loop before`),
    );
    if (snapshots && (loop === 2 || loop === loops))
      taken.push(await snapshot(cdp, `heap-${loop}.heapsnapshot`));
  }
  await context.close();
  if (problems.length) console.log(`the page failed: ${[...new Set(problems)].join('; ')}`);
} finally {
  await browser.close();
  await server.close();
}

// From the second loop on: the first one loads every page's code and fills the caches meant to last.
const [first, last] = [after[1] ?? after[0], after.at(-1)];
const span = after.length - (after.length > 1 ? 2 : 1) || 1;
const perLoop = (k) => (last[k] - first[k]) / span;
console.log(
  `per loop from loop 2 to ${after.length}: ${perLoop('heap') >= 0 ? '+' : ''}${(
    perLoop('heap') * 1024
  ).toFixed(
    0,
  )} KiB heap, ${perLoop('nodes').toFixed(0)} nodes, ${perLoop('listeners').toFixed(0)} listeners, ${perLoop(
    'documents',
  ).toFixed(1)} documents (goal flat)`,
);
if (taken.length === 2) {
  const kib = (n) => `${n >= 0 ? '+' : ''}${n.toFixed(0)} KiB`;
  console.log(`grown from loop 2 to ${loops}, by kind:`);
  for (const [kind, n] of growth(...taken, 'byKind'))
    console.log(`  ${kind.padEnd(26)}${kib(n).padStart(10)}`);
  console.log('  most grown objects:');
  for (const [name, n] of growth(...taken, 'byName').slice(0, 8))
    console.log(`  ${(name || '(unnamed)').padEnd(60)}${kib(n).padStart(10)}`);
}
