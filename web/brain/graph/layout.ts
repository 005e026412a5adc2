// The force layout of the notes graph and the view transform it is drawn through.
import {
  forceCollide,
  forceLink,
  forceManyBody,
  forceSimulation,
  forceX,
  forceY,
  type Simulation,
} from 'd3-force';
import { nodeRadius, type Graph, type GraphLink, type GraphNode } from './model';

export const defaultCanvas = { width: 720, height: 460 } as const;
export const settledAlpha = 0.02;
export const frameBudgetMs = 8;
const fitMargin = 88;

export interface View {
  x: number;
  y: number;
  k: number;
}

export type GraphSimulation = Simulation<GraphNode, GraphLink>;

/** Where each cluster's centre lies: on a circle around the canvas centre, the first at the top. */
export function clusterCentres(groups: readonly string[], width: number, height: number) {
  const cx = width / 2;
  const cy = height / 2;
  const radius = Math.max(120, 0.72 * Math.min(width / 2, height / 2));
  const centres = new Map<string, { x: number; y: number }>();
  groups.forEach((g, i) => {
    const angle = (i / groups.length) * 2 * Math.PI - Math.PI / 2;
    centres.set(g, { x: cx + radius * Math.cos(angle), y: cy + radius * Math.sin(angle) });
  });
  return centres;
}

/** Places every node near its cluster's centre, at rest, and makes the stopped simulation. */
export function createLayout(graph: Graph, width: number, height: number): GraphSimulation {
  const centres = clusterCentres(graph.groups, width, height);
  const at = (n: GraphNode) => centres.get(n.group) ?? { x: width / 2, y: height / 2 };
  const count = graph.nodes.length;
  graph.nodes.forEach((n, j) => {
    const c = at(n);
    const angle = (j / Math.max(1, count)) * 2 * Math.PI;
    n.x = c.x + 24 * Math.cos(angle);
    n.y = c.y + 24 * Math.sin(angle);
    n.vx = 0;
    n.vy = 0;
    n.fx = null;
    n.fy = null;
  });
  return forceSimulation<GraphNode, GraphLink>(graph.nodes)
    .force(
      'link',
      forceLink<GraphNode, GraphLink>(graph.links)
        .id((n) => n.id)
        .distance(46)
        .strength(0.5),
    )
    .force('charge', forceManyBody<GraphNode>().strength(-130).distanceMax(340))
    .force(
      'collide',
      forceCollide<GraphNode>((n) => nodeRadius(n.degree) + 3),
    )
    .force('x', forceX<GraphNode>((n) => at(n).x).strength(0.11))
    .force('y', forceY<GraphNode>((n) => at(n).y).strength(0.11))
    .alphaDecay(0.035)
    .stop();
}

/** Ticks for at most the budget; answers whether the layout has settled. */
export function stepLayout(sim: GraphSimulation, budgetMs = frameBudgetMs, now = () => performance.now()) {
  const start = now();
  while (sim.alpha() > settledAlpha && now() - start < budgetMs) sim.tick();
  return sim.alpha() <= settledAlpha;
}

/** The view that fits every node, the scale kept within 0.3 … 1.4. */
export function fitView(nodes: readonly GraphNode[], width: number, height: number): View {
  if (nodes.length === 0) return { x: 0, y: 0, k: 1 };
  let x0 = Infinity;
  let x1 = -Infinity;
  let y0 = Infinity;
  let y1 = -Infinity;
  for (const n of nodes) {
    x0 = Math.min(x0, n.x ?? 0);
    x1 = Math.max(x1, n.x ?? 0);
    y0 = Math.min(y0, n.y ?? 0);
    y1 = Math.max(y1, n.y ?? 0);
  }
  const ex = Math.max(x1 - x0, 1);
  const ey = Math.max(y1 - y0, 1);
  const k = Math.min(1.4, Math.max(0.3, Math.min((width - fitMargin) / ex, (height - fitMargin) / ey)));
  return { k, x: width / 2 - k * ((x0 + x1) / 2), y: height / 2 - k * ((y0 + y1) / 2) };
}
