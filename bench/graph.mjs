// Layout time of the notes graph at 1,000 and 5,000 notes: the graph model (with its 800-node
// cap) and the force layout stepped until it settles, beside a bare d3-force simulation of the
// same nodes and links with d3's default forces. Runs in Node; no display needed.
import { forceLink, forceManyBody, forceSimulation } from 'd3-force';

import { graphFolder, graphModules, graphUnits } from './graphFolder.mjs';

const { buildGraph, createLayout, settledAlpha } = await graphModules();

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
  const notes = graphFolder(count);
  const t0 = performance.now();
  const graph = buildGraph(notes, graphUnits);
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
