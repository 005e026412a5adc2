// The connections diagram's arithmetic: which side each tile stands on, the curve from a tile to
// the hub, points along it, and the timing of the particles and the arrivals.

export type FlowState = 'connected' | 'attention' | 'off' | 'connecting';
export type FlowSide = 'left' | 'right';
export type FlowLayout = 'wide' | 'stacked';

export const flowConstants = {
  wideFrom: 600,
  gap: 6,
  idleOffset: 14,
  speed: 42,
  tripMin: 2600,
  tripMax: 5600,
  particles: 2,
  samples: 24,
  pieces: 14,
  arrivalKeepMs: 1300,
  arrivalStepMs: 140,
} as const;

export const flowStateLabels: Record<FlowState, string> = {
  connected: 'Connected',
  connecting: 'Connecting',
  attention: 'Needs attention',
  off: 'Not connected',
};

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

export type Cubic = [Point, Point, Point, Point];

/** Wide from 600 pixels, and before the diagram was measured. */
export function flowLayout(width: number | null | undefined): FlowLayout {
  return width == null || width >= flowConstants.wideFrom ? 'wide' : 'stacked';
}

/** The first half (rounded up) stands left of the hub in the wide layout; all stand right when stacked. */
export function flowSides(count: number, layout: FlowLayout): FlowSide[] {
  const left = layout === 'wide' ? Math.ceil(count / 2) : 0;
  return Array.from({ length: count }, (_, i) => (i < left ? 'left' : 'right'));
}

export function flowRows(count: number, layout: FlowLayout): number {
  if (layout === 'stacked') return Math.max(count, 1);
  const left = Math.ceil(count / 2);
  return Math.max(left, count - left, 1);
}

/** How far the i-th of k curves on one side ends from the hub's vertical centre. */
export function hubSpread(i: number, k: number, hubHeight: number): number {
  if (k <= 1) return 0;
  return (i - (k - 1) / 2) * Math.min(12, (hubHeight * 0.5) / (k - 1));
}

export interface CurveInput {
  side: FlowSide;
  state: FlowState;
  tile: Box;
  hub: Box;
  /** The item's place among those on its side, and how many stand there. */
  i: number;
  k: number;
}

export function flowCurve({ side, state, tile, hub, i, k }: CurveInput): Cubic {
  const { gap, idleOffset } = flowConstants;
  const idle = state === 'off' || state === 'connecting' ? idleOffset : 0;
  const sy = tile.y + tile.h / 2;
  const ey = hub.y + hub.h / 2 + hubSpread(i, k, hub.h);
  const sx = side === 'left' ? tile.x + tile.w + gap - idle : tile.x - gap + idle;
  const ex = side === 'left' ? hub.x - gap : hub.x + hub.w + gap;
  const dx = ex - sx;
  return [
    { x: sx, y: sy },
    { x: sx + 0.55 * dx, y: sy },
    { x: ex - 0.45 * dx, y: ey },
    { x: ex, y: ey },
  ];
}

const r2 = (n: number) => Math.round(n * 100) / 100;

export function curveOutline([a, b, c, d]: Cubic): string {
  const p = (q: Point) => `${r2(q.x)} ${r2(q.y)}`;
  return `M ${p(a)} C ${p(b)}, ${p(c)}, ${p(d)}`;
}

export function curvePoint([a, b, c, d]: Cubic, t: number): Point {
  const u = 1 - t;
  const w0 = u * u * u;
  const w1 = 3 * u * u * t;
  const w2 = 3 * u * t * t;
  const w3 = t * t * t;
  return { x: w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, y: w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y };
}

/** The curve's length and points at equal distances along it, the first at the start, the last at the end. */
export function sampleCurve(
  curve: Cubic,
  count: number = flowConstants.samples,
): { samples: Point[]; length: number } {
  const steps = 64;
  const points = Array.from({ length: steps + 1 }, (_, i) => curvePoint(curve, i / steps));
  const along = [0];
  for (let i = 1; i <= steps; i++)
    along.push(along[i - 1] + Math.hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
  const length = along[steps];
  const samples: Point[] = [];
  let seg = 1;
  for (let s = 0; s < count; s++) {
    const want = count === 1 ? 0 : (length * s) / (count - 1);
    while (seg < steps && along[seg] < want) seg++;
    const span = along[seg] - along[seg - 1];
    const f = span > 0 ? Math.min(1, Math.max(0, (want - along[seg - 1]) / span)) : 0;
    const p = points[seg - 1];
    const q = points[seg];
    samples.push({ x: p.x + (q.x - p.x) * f, y: p.y + (q.y - p.y) * f });
  }
  return { samples, length };
}

/** One trip along a path at constant speed, kept between the shortest and the longest trip. */
export function tripMs(length: number): number {
  const { speed, tripMin, tripMax } = flowConstants;
  return Math.min(tripMax, Math.max(tripMin, Math.round((length / speed) * 1000)));
}

const r3 = (n: number) => Math.round(n * 1000) / 1000;

/** A particle fades in over the first sixth of the trip and out over the last fifth. */
export function particleOpacity(a: number): number {
  if (a < 0.16) return r3(a / 0.16);
  if (a > 0.8) return r3((1 - a) / 0.2);
  return 1;
}

export function particleKeyframes(samples: readonly Point[]): Keyframe[] {
  const last = Math.max(samples.length - 1, 1);
  return samples.map((p, i) => ({
    transform: `translate(${r2(p.x)}px, ${r2(p.y)}px)`,
    opacity: particleOpacity(i / last),
    offset: i / last,
  }));
}

/** Where in its trip particle j of path i starts, so paths do not flow in step. */
export function particlePhase(pathIndex: number, particle: number): number {
  const v = (particle / flowConstants.particles + pathIndex * 0.37) % 1;
  return Math.round(v * 1e9) / 1e9;
}

/** How long particles keep flowing after the diagram shows or changes; then it rests, so an open
 * page costs nothing while nothing happens. */
export const particleRunMs = 8000;

/**
 * How many trips a particle makes from its phase: whole trips within `particleRunMs` (at least
 * the rest of its first), ending where a trip ends, so it fades out instead of vanishing.
 */
export function particleIterations(tripDuration: number, phase: number): number {
  const ends = Math.max(1, Math.floor(phase + particleRunMs / tripDuration));
  return Math.round((ends - phase) * 1e9) / 1e9;
}

/** The curve between two parameters, by splitting its control polygon in turn. */
export function splitCurve(curve: Cubic, t0: number, t1: number): Cubic {
  const lerp = (p: Point, q: Point, t: number): Point => ({
    x: p.x + (q.x - p.x) * t,
    y: p.y + (q.y - p.y) * t,
  });
  const split = ([a, b, c, d]: Cubic, t: number): [Cubic, Cubic] => {
    const ab = lerp(a, b, t);
    const bc = lerp(b, c, t);
    const cd = lerp(c, d, t);
    const abc = lerp(ab, bc, t);
    const bcd = lerp(bc, cd, t);
    const m = lerp(abc, bcd, t);
    return [
      [a, ab, abc, m],
      [m, bcd, cd, d],
    ];
  };
  const [head] = t1 >= 1 ? [curve] : split(curve, t1);
  if (t0 <= 0) return head;
  return split(head, t0 / t1)[1];
}

/** The 14 pieces an arriving path is drawn in. */
export function arrivalPieces(curve: Cubic, count: number = flowConstants.pieces): Cubic[] {
  return Array.from({ length: count }, (_, r) => splitCurve(curve, r / count, (r + 1) / count));
}

export interface Arrival {
  from: FlowState;
  delay: number;
}

export interface ArrivalInput {
  items: readonly { service: string; state: FlowState }[];
  /** The states of the previous showing, or null on the first. */
  previous: ReadonlyMap<string, FlowState> | null;
  introduce?: boolean;
  visible?: boolean;
  reducedMotion?: boolean;
}

/** Which items arrive at this showing, each 140 ms after the one before, and when the marks clear. */
export function flowArrivals({
  items,
  previous,
  introduce = false,
  visible = true,
  reducedMotion = false,
}: ArrivalInput): { arrivals: Map<string, Arrival>; states: Map<string, FlowState>; clearAfter: number } {
  const states = new Map(items.map((item) => [item.service, item.state]));
  const arrivals = new Map<string, Arrival>();
  if (visible && !reducedMotion) {
    for (const item of items) {
      if (item.state !== 'connected') continue;
      const before = previous ? previous.get(item.service) : undefined;
      const arrives = previous ? before !== undefined && before !== 'connected' : introduce;
      if (!arrives) continue;
      arrivals.set(item.service, {
        from: before ?? 'connecting',
        delay: arrivals.size * flowConstants.arrivalStepMs,
      });
    }
  }
  const clearAfter = arrivals.size
    ? flowConstants.arrivalKeepMs + (arrivals.size - 1) * flowConstants.arrivalStepMs
    : 0;
  return { arrivals, states, clearAfter };
}
