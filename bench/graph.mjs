// Layout time of the notes graph at 1,000 and 5,000 notes: the graph model (with its 800-node
// cap) and the force layout stepped until it settles, beside a bare d3-force simulation of the
// same nodes and links with d3's default forces. Runs in Node; no display needed.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { forceLink, forceManyBody, forceSimulation } from 'd3-force';
import { build } from 'rolldown';

const out = mkdtempSync(join(tmpdir(), 'lumora-graph-bench-'));
await build({
  input: { graph: 'bench/graphEntry.ts' },
  output: { dir: out, format: 'esm' },
  logLevel: 'silent',
});
const { buildGraph, createLayout, settledAlpha } = await import(pathToFileURL(join(out, 'graph.js')).href);
rmSync(out, { recursive: true, force: true });

// A fixed pseudo-random sequence, so every run lays out the same folder.
function random(seed) {
  let x = seed;
  return () => (x = (x * 1103515245 + 12345) % 2147483648) / 2147483648;
}

function folder(count) {
  const next = random(count);
  const units = ['COMP1000', 'MATH1001', 'PHYS1002', 'BIOL1003', 'CHEM1004', 'ECON1005'];
  const paths = Array.from({ length: count }, (_, i) =>
    i % 25 === 0 ? `Loose ${i}.md` : `${units[i % units.length]}/Week ${1 + (i % 12)}/Note ${i}.md`,
  );
  return paths.map((path, i) => {
    const links = new Set();
    const n = Math.floor(next() * 5);
    for (let j = 0; j < n; j++) {
      // Mostly within the unit, sometimes across.
      const near = i + units.length * (1 + Math.floor(next() * 20));
      links.add(paths[next() < 0.8 ? near % count : Math.floor(next() * count)]);
    }
    return { path, title: `Note ${i}`, links: [...links] };
  });
}

function settle(sim) {
  let ticks = 0;
  const start = performance.now();
  while (sim.alpha() > settledAlpha) {
    sim.tick();
    ticks++;
  }
  return { ms: performance.now() - start, ticks };
}

const ms = (v) => `${v.toFixed(1)} ms`;
for (const count of [1000, 5000]) {
  const notes = folder(count);
  const t0 = performance.now();
  const graph = buildGraph(notes, ['COMP1000', 'MATH1001', 'PHYS1002', 'BIOL1003', 'CHEM1004', 'ECON1005']);
  const modelMs = performance.now() - t0;
  const sim = createLayout(graph, 1200, 800);
  const layout = settle(sim);

  const bare = structuredClone(graph.nodes.map(({ id }) => ({ id })));
  const bareLinks = graph.links.map((l) => ({
    source: l.source.id ?? l.source,
    target: l.target.id ?? l.target,
  }));
  const baseline = settle(
    forceSimulation(bare)
      .force(
        'link',
        forceLink(bareLinks).id((n) => n.id),
      )
      .force('charge', forceManyBody())
      .stop(),
  );
  console.log(
    `${count} notes (${graph.nodes.length} drawn, ${graph.links.length} links, ${graph.omitted} left out): ` +
      `model ${ms(modelMs)}, layout ${ms(layout.ms)} in ${layout.ticks} ticks (${ms(layout.ms / layout.ticks)} a tick, ` +
      `${Math.ceil(layout.ms / 8)} frames of 8 ms); bare d3-force ${ms(baseline.ms)} in ${baseline.ticks} ticks`,
  );
}
