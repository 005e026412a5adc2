// The generated notes folder the graph benchmarks lay out: notes in six units' week folders and a
// few loose ones, each linking to up to four others, mostly within its unit.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { build } from 'rolldown';

/** The graph's model and layout modules, bundled for Node. */
export async function graphModules() {
  const out = mkdtempSync(join(tmpdir(), 'lumora-graph-bench-'));
  try {
    await build({
      input: { graph: 'bench/graphEntry.ts' },
      output: { dir: out, format: 'esm' },
      logLevel: 'silent',
    });
    return await import(pathToFileURL(join(out, 'graph.js')).href);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
export const graphUnits = ['COMP1000', 'MATH1001', 'PHYS1002', 'BIOL1003', 'CHEM1004', 'ECON1005'];

// A fixed pseudo-random sequence, so every run lays out the same folder.
function random(seed) {
  let x = seed;
  return () => (x = (x * 1103515245 + 12345) % 2147483648) / 2147483648;
}

/** The notes as the graph model takes them: path, title and the paths each links to. */
export function graphFolder(count) {
  const next = random(count);
  const units = graphUnits;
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

/** The same folder as Markdown files by path, the links written as wiki links to file names. */
export function graphFiles(count) {
  const name = (path) => path.split('/').pop().replace(/\.md$/, '');
  return Object.fromEntries(
    graphFolder(count).map((n) => [
      n.path,
      `# ${n.title}\n\n${n.links.map((l) => `See [[${name(l)}]].`).join('\n')}\n`,
    ]),
  );
}
