// Drawing the notes graph on a 2D canvas; every size is divided by the zoom so it stays the same
// on screen.
import { canvasTitle, graphLimits, nodeRadius, type Graph, type GraphNode } from './model';
import type { View } from './layout';

export interface GraphColours {
  ground: string;
  line: string;
  surface: string;
  ink1: string;
  ink2: string;
  ink3: string;
  mono: string;
}

const tokens: [keyof GraphColours, string, string][] = [
  ['ground', '--ground', '#F5F5F5'],
  ['line', '--line', '#E4E4E4'],
  ['surface', '--surface', '#FFFFFF'],
  ['ink1', '--ink-1', '#1A1A1A'],
  ['ink2', '--ink-2', '#4A4A4A'],
  ['ink3', '--ink-3', '#6E6E6E'],
  ['mono', '--font-mono', 'monospace'],
];

export function readColours(element: Element): GraphColours {
  const style = getComputedStyle(element);
  const out = {} as GraphColours;
  for (const [key, token, fallback] of tokens) out[key] = style.getPropertyValue(token).trim() || fallback;
  return out;
}

const endOf = (end: string | GraphNode) => (typeof end === 'string' ? null : end);

function segment(ctx: CanvasRenderingContext2D, a: GraphNode, b: GraphNode) {
  ctx.beginPath();
  ctx.moveTo(a.x ?? 0, a.y ?? 0);
  ctx.lineTo(b.x ?? 0, b.y ?? 0);
  ctx.stroke();
}

function disc(ctx: CanvasRenderingContext2D, n: GraphNode, r: number, colour: string) {
  ctx.beginPath();
  ctx.arc(n.x ?? 0, n.y ?? 0, r, 0, 2 * Math.PI);
  ctx.fillStyle = colour;
  ctx.fill();
}

/** The connected nodes whose titles show: the highest degrees, index order among equals. */
export function labelledNodes(graph: Graph): Set<string> {
  return new Set(
    graph.nodes
      .filter((n) => n.degree > 0)
      .sort((a, b) => b.degree - a.degree)
      .slice(0, graphLimits.labels)
      .map((n) => n.id),
  );
}

export function drawGraph(
  ctx: CanvasRenderingContext2D,
  graph: Graph,
  view: View,
  size: { width: number; height: number; ratio: number },
  colours: GraphColours,
  marks: { open: string | null; hover: string | null; labelled: Set<string> },
): void {
  const { k } = view;
  ctx.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
  ctx.fillStyle = colours.ground;
  ctx.fillRect(0, 0, size.width, size.height);
  ctx.setTransform(size.ratio * k, 0, 0, size.ratio * k, size.ratio * view.x, size.ratio * view.y);

  // Each link is stroked as a path of its own: one path of every link, wider than a device
  // pixel on a dense screen, costs the rasteriser far more than the links one by one.
  ctx.lineWidth = 1 / k;
  ctx.strokeStyle = colours.line;
  const hovered: [GraphNode, GraphNode][] = [];
  for (const link of graph.links) {
    const a = endOf(link.source);
    const b = endOf(link.target);
    if (!a || !b) continue;
    if (marks.hover && (a.id === marks.hover || b.id === marks.hover)) {
      hovered.push([a, b]);
      continue;
    }
    segment(ctx, a, b);
  }
  if (hovered.length) {
    ctx.lineWidth = 1.6 / k;
    ctx.strokeStyle = colours.ink2;
    for (const [a, b] of hovered) segment(ctx, a, b);
  }

  // Cluster names above each cluster of two or more nodes.
  const clusters = new Map<string, { sum: number; count: number; top: number }>();
  for (const n of graph.nodes) {
    const top = (n.y ?? 0) - nodeRadius(n.degree) / k;
    const c = clusters.get(n.group);
    if (c) {
      c.sum += n.x ?? 0;
      c.count += 1;
      c.top = Math.min(c.top, top);
    } else clusters.set(n.group, { sum: n.x ?? 0, count: 1, top });
  }
  ctx.font = `500 ${13 / k}px ${colours.mono}`;
  ctx.fillStyle = colours.ink3;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  for (const [name, c] of clusters) {
    if (c.count < 2) continue;
    ctx.fillText(name.toUpperCase(), c.sum / c.count, c.top - 8 / k);
  }

  const showLabels = k > 0.55;
  // The ring a node stands on, 1.5 px wide, is a disc in the surface colour under the node's own
  // disc: two fills draw the same as a fill and a stroke, in less time.
  const ring = 0.75 / k;
  for (const n of graph.nodes) {
    const marked = n.id === marks.open || n.id === marks.hover;
    const r = (nodeRadius(n.degree) + (marked ? 2 : 0)) / k;
    disc(ctx, n, r + ring, colours.surface);
    disc(ctx, n, r - ring, marked ? colours.ink1 : colours.ink2);
  }
  ctx.textBaseline = 'top';
  for (const n of graph.nodes) {
    const marked = n.id === marks.open || n.id === marks.hover;
    if (!marked && !(showLabels && marks.labelled.has(n.id))) continue;
    const r = (nodeRadius(n.degree) + (marked ? 2 : 0)) / k;
    ctx.font = `${marked ? 600 : 400} ${12 / k}px sans-serif`;
    ctx.fillStyle = marked ? colours.ink1 : colours.ink2;
    ctx.fillText(canvasTitle(n.title), n.x ?? 0, (n.y ?? 0) + r + 3 / k);
  }
}
