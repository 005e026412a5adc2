import { describe, expect, test } from 'vitest';
import {
  arrivalPieces,
  curveOutline,
  curvePoint,
  flowArrivals,
  flowCurve,
  flowLayout,
  flowRows,
  flowSides,
  hubSpread,
  particleIterations,
  particleKeyframes,
  particleOpacity,
  particlePhase,
  particleRunMs,
  sampleCurve,
  tripMs,
  type Cubic,
  type FlowState,
} from './flowGeometry';

describe('layout', () => {
  test.each([
    [599, 'stacked', ['right', 'right', 'right', 'right', 'right'], 5],
    [600, 'wide', ['left', 'left', 'left', 'right', 'right'], 3],
    [null, 'wide', ['left', 'left', 'left', 'right', 'right'], 3],
  ] as const)('at %s pixels the layout is %s', (width, layout, sides, rows) => {
    expect(flowLayout(width)).toBe(layout);
    expect(flowSides(5, layout)).toEqual(sides);
    expect(flowRows(5, layout)).toBe(rows);
  });

  test('an empty diagram still has one row', () => {
    expect(flowRows(0, 'wide')).toBe(1);
  });
});

describe('curves', () => {
  const hub = { x: 300, y: 100, w: 56, h: 56 };
  const hubMiddle = hub.y + hub.h / 2;

  test('one item on a side ends at the hub centre; three end 12 pixels apart', () => {
    expect(hubSpread(0, 1, 56)).toBe(0);
    expect([0, 1, 2].map((i) => hubSpread(i, 3, 56))).toEqual([-12, 0, 12]);
    // A small hub squeezes the spread to half its height.
    expect([0, 1, 2].map((i) => hubSpread(i, 3, 20))).toEqual([-5, 0, 5]);
  });

  test('a left item runs from its right edge to the hub, with the control points at 0.55 and 0.45', () => {
    const tile = { x: 100, y: 40, w: 44, h: 44 };
    const curve = flowCurve({ side: 'left', state: 'connected', tile, hub, i: 0, k: 1 });
    expect(curve).toEqual([
      { x: 150, y: 62 },
      { x: 150 + 0.55 * 144, y: 62 },
      { x: 294 - 0.45 * 144, y: hubMiddle },
      { x: 294, y: hubMiddle },
    ]);
    expect(curveOutline(curve)).toBe('M 150 62 C 229.2 62, 229.2 128, 294 128');
  });

  test.each<[FlowState, number]>([
    ['connected', 494],
    ['attention', 494],
    ['off', 508],
    ['connecting', 508],
  ])('a right item that is %s starts at x %d', (state, x) => {
    const tile = { x: 500, y: 120, w: 44, h: 44 };
    const [start, , , end] = flowCurve({ side: 'right', state, tile, hub, i: 1, k: 2 });
    expect(start).toEqual({ x, y: 142 });
    expect(end).toEqual({ x: hub.x + hub.w + 6, y: hubMiddle + 6 });
  });

  test('an idle left item starts 14 pixels further left', () => {
    const tile = { x: 100, y: 40, w: 44, h: 44 };
    const [start] = flowCurve({ side: 'left', state: 'off', tile, hub, i: 0, k: 1 });
    expect(start.x).toBe(136);
  });
});

describe('sampling', () => {
  const straight: Cubic = [
    { x: 0, y: 0 },
    { x: 23, y: 0 },
    { x: 46, y: 0 },
    { x: 69, y: 0 },
  ];

  test('samples lie at equal distances, from the start to the end', () => {
    const { samples, length } = sampleCurve(straight);
    expect(length).toBeCloseTo(69, 6);
    expect(samples).toHaveLength(24);
    samples.forEach((p, i) => {
      expect(p.x).toBeCloseTo(i * 3, 6);
      expect(p.y).toBe(0);
    });
  });

  test('a bent curve keeps its ends and evenly spaced samples', () => {
    const bent: Cubic = [
      { x: 0, y: 0 },
      { x: 80, y: 0 },
      { x: 60, y: 90 },
      { x: 140, y: 90 },
    ];
    const { samples, length } = sampleCurve(bent);
    expect(samples[0]).toEqual({ x: 0, y: 0 });
    expect(samples[23].x).toBeCloseTo(140, 6);
    expect(samples[23].y).toBeCloseTo(90, 6);
    const gaps = samples.slice(1).map((p, i) => Math.hypot(p.x - samples[i].x, p.y - samples[i].y));
    for (const gap of gaps) expect(gap).toBeCloseTo(length / 23, 0);
  });

  test('the pieces of an arrival join end to end along the same curve', () => {
    const bent: Cubic = [
      { x: 0, y: 0 },
      { x: 80, y: 0 },
      { x: 60, y: 90 },
      { x: 140, y: 90 },
    ];
    const pieces = arrivalPieces(bent);
    expect(pieces).toHaveLength(14);
    pieces.forEach((piece, r) => {
      const from = curvePoint(bent, r / 14);
      const to = curvePoint(bent, (r + 1) / 14);
      expect(piece[0].x).toBeCloseTo(from.x, 6);
      expect(piece[0].y).toBeCloseTo(from.y, 6);
      expect(piece[3].x).toBeCloseTo(to.x, 6);
      expect(piece[3].y).toBeCloseTo(to.y, 6);
      // Halfway along a piece is a point of the whole curve.
      const mid = curvePoint(piece, 0.5);
      const onCurve = curvePoint(bent, (r + 0.5) / 14);
      expect(mid.x).toBeCloseTo(onCurve.x, 6);
    });
  });
});

describe('timing', () => {
  test.each([
    [84, 2600],
    [150, 3571],
    [300, 5600],
  ])('a path %d pixels long takes %d ms a trip', (length, ms) => {
    expect(tripMs(length)).toBe(ms);
  });

  test.each([
    [0, 0],
    [0.08, 0.5],
    [0.5, 1],
    [0.9, 0.5],
    [1, 0],
  ])('a particle at %d of its trip has opacity %d', (a, opacity) => {
    expect(particleOpacity(a)).toBe(opacity);
  });

  test('keyframes are the samples as translations; particles start out of step', () => {
    const frames = particleKeyframes(Array.from({ length: 24 }, (_, i) => ({ x: i * 1.337, y: 2 })));
    expect(frames[1]).toMatchObject({ transform: 'translate(1.34px, 2px)', opacity: 0.272 });
    expect(frames[23]).toMatchObject({ opacity: 0, offset: 1 });
    expect([particlePhase(0, 0), particlePhase(0, 1), particlePhase(1, 0), particlePhase(3, 1)]).toEqual([
      0, 0.5, 0.37, 0.61,
    ]);
  });
});

describe('a resting diagram', () => {
  test.each([
    // trip ms, phase, iterations: whole trips within the run, ending at a trip's end
    [2600, 0, 3],
    [2600, 0.5, 2.5],
    [4000, 0, 2],
    [5600, 0.9, 1.1],
    [5600, 0.37, 0.63],
    [9000, 0, 1],
  ])('a %d ms trip from phase %d runs %d iterations', (trip, phase, iterations) => {
    expect(particleIterations(trip, phase)).toBe(iterations);
    expect((phase + iterations) % 1).toBeCloseTo(0, 9);
    expect(trip * iterations).toBeLessThanOrEqual(Math.max(particleRunMs, trip));
  });
});

describe('arrivals', () => {
  const items = (timetable: FlowState, notes: FlowState = 'off') => [
    { service: 'canvas', state: 'connected' as FlowState },
    { service: 'timetable', state: timetable },
    { service: 'notes', state: notes },
  ];
  const before = new Map<string, FlowState>([
    ['canvas', 'connected'],
    ['timetable', 'off'],
    ['notes', 'off'],
  ]);

  test('a newly connected item arrives once, coming from its old state', () => {
    const { arrivals, clearAfter, states } = flowArrivals({ items: items('connected'), previous: before });
    expect([...arrivals]).toEqual([['timetable', { from: 'off', delay: 0 }]]);
    expect(clearAfter).toBe(1300);
    expect(states.get('timetable')).toBe('connected');
    expect(flowArrivals({ items: items('connected'), previous: states }).arrivals.size).toBe(0);
  });

  test('two at once play 140 ms apart and the marks stay a step longer', () => {
    const { arrivals, clearAfter } = flowArrivals({
      items: items('connected', 'connected'),
      previous: before,
    });
    expect([...arrivals.values()].map((a) => a.delay)).toEqual([0, 140]);
    expect(clearAfter).toBe(1440);
  });

  test.each([
    ['reduced motion', { reducedMotion: true }],
    ['a hidden diagram', { visible: false }],
  ])('with %s nothing arrives, but the states are remembered', (_, options) => {
    const { arrivals, states } = flowArrivals({ items: items('connected'), previous: before, ...options });
    expect(arrivals.size).toBe(0);
    expect(states.get('timetable')).toBe('connected');
  });

  test('the first showing plays only when asked to introduce, then every connected item', () => {
    expect(flowArrivals({ items: items('connected'), previous: null }).arrivals.size).toBe(0);
    const { arrivals } = flowArrivals({ items: items('connected'), previous: null, introduce: true });
    expect([...arrivals]).toEqual([
      ['canvas', { from: 'connecting', delay: 0 }],
      ['timetable', { from: 'connecting', delay: 140 }],
    ]);
  });

  test('an item not known before does not arrive', () => {
    const { arrivals } = flowArrivals({
      items: [...items('off'), { service: 'anthropic', state: 'connected' }],
      previous: before,
    });
    expect(arrivals.size).toBe(0);
  });
});
