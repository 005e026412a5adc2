// The notes graph: one node per note, one edge per linked pair, clustered by top-level folder.
import type { SimulationLinkDatum, SimulationNodeDatum } from 'd3-force';

export const graphLimits = {
  nodes: 800,
  labels: 26,
  titleKeep: 27,
  titleMax: 28,
  clusters: 10,
  mostLinked: 14,
} as const;

export interface GraphNote {
  path: string;
  title: string;
  /** The distinct resolved link targets. */
  links: readonly string[];
}

export interface GraphNode extends SimulationNodeDatum {
  id: string;
  title: string;
  group: string;
  degree: number;
}

export interface GraphLink extends SimulationLinkDatum<GraphNode> {
  source: string | GraphNode;
  target: string | GraphNode;
}

export interface Graph {
  nodes: GraphNode[];
  links: GraphLink[];
  groups: string[];
  omitted: number;
}

/** The note's cluster: its first path segment, a unit code read in capitals. */
export function groupOf(path: string, unitCodes: ReadonlySet<string>): string {
  const segments = path.split('/');
  const first = segments.length > 1 ? segments[0] : segments[0].replace(/\.md$/i, '');
  const upper = first.toUpperCase();
  return unitCodes.has(upper) ? upper : first;
}

export function nodeRadius(degree: number): number {
  return Math.min(9, 3.2 + 1.5 * Math.sqrt(degree));
}

/** The title as drawn on the canvas: cut to 27 characters and "…" when longer than 28. */
export function canvasTitle(title: string): string {
  const chars = [...title];
  return chars.length > graphLimits.titleMax ? `${chars.slice(0, graphLimits.titleKeep).join('')}…` : title;
}

export function buildGraph(notes: readonly GraphNote[], unitCodes: Iterable<string>): Graph {
  const codes = new Set([...unitCodes].map((c) => c.toUpperCase()));
  const index = new Map<string, number>();
  notes.forEach((n, i) => {
    if (!index.has(n.path)) index.set(n.path, i);
  });
  const degree = new Array<number>(notes.length).fill(0);
  const pairs: [number, number][] = [];
  const seen = new Set<string>();
  notes.forEach((note, i) => {
    if (index.get(note.path) !== i) return;
    for (const target of note.links) {
      const j = index.get(target);
      if (j === undefined || j === i) continue;
      const key = i < j ? `${i} ${j}` : `${j} ${i}`;
      if (seen.has(key)) continue;
      seen.add(key);
      pairs.push(i < j ? [i, j] : [j, i]);
      degree[i] += 1;
      degree[j] += 1;
    }
  });

  let kept = [...index.values()].sort((a, b) => a - b);
  const total = kept.length;
  if (kept.length > graphLimits.nodes) {
    // A stable sort keeps index order among equal degrees.
    kept = [...kept]
      .sort((a, b) => degree[b] - degree[a])
      .slice(0, graphLimits.nodes)
      .sort((a, b) => a - b);
  }
  const keep = new Set(kept);
  const nodes: GraphNode[] = kept.map((i) => ({
    id: notes[i].path,
    title: notes[i].title,
    group: groupOf(notes[i].path, codes),
    degree: degree[i],
  }));
  const links: GraphLink[] = pairs
    .filter(([a, b]) => keep.has(a) && keep.has(b))
    .map(([a, b]) => ({ source: notes[a].path, target: notes[b].path }));

  const counts = new Map<string, number>();
  for (const n of nodes) counts.set(n.group, (counts.get(n.group) ?? 0) + 1);
  const groups = [...counts.keys()].sort(
    (a, b) => counts.get(b)! - counts.get(a)! || (a < b ? -1 : a > b ? 1 : 0),
  );
  return { nodes, links, groups, omitted: total - kept.length };
}

export function groupCounts(graph: Graph): Map<string, number> {
  const counts = new Map<string, number>();
  for (const n of graph.nodes) counts.set(n.group, (counts.get(n.group) ?? 0) + 1);
  return counts;
}

/** The connected notes by degree, most first, then title. */
export function mostLinked(graph: Graph, limit: number = graphLimits.mostLinked): GraphNode[] {
  return graph.nodes
    .filter((n) => n.degree > 0)
    .sort((a, b) => b.degree - a.degree || a.title.localeCompare(b.title))
    .slice(0, limit);
}

export function graphLabel(graph: Graph): string {
  return `Note graph: ${graph.nodes.length} notes, ${graph.links.length} links, ${graph.groups.length} clusters`;
}

export function graphCaption(graph: Graph, settling: boolean): string {
  const connected = graph.nodes.filter((n) => n.degree > 0).length;
  let text = `${graph.nodes.length} notes, ${graph.links.length} links, ${connected} connected. Click a note to open it, drag to move it, scroll to zoom.`;
  if (graph.omitted > 0) text += ` ${graph.omitted} least linked notes are not shown.`;
  if (settling) text += ' Settling…';
  return text;
}
