import { describe, expect, test } from 'vitest';
import {
  auraCanvasSize,
  auraColours,
  auraLevels,
  auraMasks,
  drainStops,
  easeFloor,
  edgeStops,
  nextFrameDelay,
  padStops,
  parseAuraColour,
  stopValue,
  topStops,
} from './auraModel';

const tokens = (t: Record<string, string>) => (name: string) => t[name] ?? '';

describe('aura tokens', () => {
  test('levels are clamped, and a missing or unreadable one takes its default', () => {
    expect(auraLevels(tokens({ '--aura-floor': ' 0.11', '--aura-tail': '2', '--aura-home': 'x' }))).toEqual({
      floor: 0.11,
      tail: 1,
      home: 0.26,
    });
    expect(auraLevels(tokens({}))).toEqual({ floor: 0.18, tail: 0.36, home: 0.26 });
  });

  test.each([
    ['#fff', [1, 1, 1]],
    [' #741D29 ', [116 / 255, 29 / 255, 41 / 255]],
    ['rgb(255, 0, 51)', [1, 0, 0.2]],
    ['rgba(255 0 51 / 0.5)', [1, 0, 0.2]],
    ['#12345', null],
    ['red', null],
    ['rgb(1, 2)', null],
  ])('colour %s', (text, want) => {
    const got = parseAuraColour(text);
    if (want === null) expect(got).toBeNull();
    else want.forEach((v, i) => expect(got![i]).toBeCloseTo(v, 6));
  });

  test('an unparsable colour token takes its default', () => {
    const [one, two] = auraColours(tokens({ '--aura-1': '#000', '--aura-2': 'nonsense' }));
    expect(one).toEqual([0, 0, 0]);
    expect(two.map((v) => Math.round(v * 255))).toEqual([112, 30, 58]);
  });
});

describe('falloff', () => {
  test('stops for an edge, the top bar and the bottom', () => {
    expect(edgeStops(200, 0.36)).toEqual([
      [0, 0.9],
      [90, 0.8],
      [150, 0.6],
      [200, 0.36],
      [310, 0.6 * 0.36],
      [430, 0.25 * 0.36],
      [560, 0],
    ]);
    expect(topStops(5)).toEqual([
      [0, 0.9],
      [1, 0.9],
      [9, 0.4],
      [29, 0],
    ]);
    expect(drainStops(300)).toEqual([
      [0, 1],
      [1, 0.55],
      [50, 0],
    ]);
    expect(
      padStops(
        [
          [0, 1],
          [5, 0],
        ],
        4,
      ),
    ).toEqual([
      [0, 1],
      [5, 0],
      [5, 0],
      [5, 0],
    ]);
  });

  test.each([
    [-5, 0.9],
    [45, 0.85],
    [200, 0.36],
    [1000, 0],
  ])('strength at %d px of a 200 px edge', (d, want) => {
    expect(stopValue(edgeStops(200, 0.36), d)).toBeCloseTo(want, 6);
  });

  test('a segment shorter than a pixel counts as one pixel', () => {
    expect(
      stopValue(
        [
          [0, 1],
          [0, 0],
        ],
        0.5,
      ),
    ).toBeCloseTo(0.5, 6);
  });

  test('the still masks write strengths with three decimals at positions with one', () => {
    const { body, stage } = auraMasks({
      left: 64,
      right: 0,
      chrome: 48,
      height: 900,
      levels: { floor: 0.11, tail: 0.18, home: 0.15 },
      floor: 0.11,
    });
    expect(
      body.startsWith('linear-gradient(to right, rgba(0, 0, 0, 0.900) 0.0px, rgba(0, 0, 0, 0.800) 28.8px,'),
    ).toBe(true);
    expect(body.endsWith('linear-gradient(rgba(0, 0, 0, 0.110), rgba(0, 0, 0, 0.110))')).toBe(true);
    expect(body.match(/linear-gradient/g)).toHaveLength(4);
    expect(stage).toBe(
      'linear-gradient(to bottom, rgba(0, 0, 0, 1.000) 340.0px, rgba(0, 0, 0, 0.550) 500.0px, rgba(0, 0, 0, 0.000) 650.0px)',
    );
  });
});

describe('drawing', () => {
  test.each([
    [1500, 900, 2, { width: 600, height: 360 }],
    [4000, 900, 2, { width: 640, height: 360 }],
    [10, 10, 1, { width: 8, height: 8 }],
    [101, 50, 1, { width: 21, height: 10 }],
  ])('a %d by %d stage at ratio %d', (w, h, r, want) => {
    expect(auraCanvasSize(w, h, r)).toEqual(want);
  });

  test('the floor eases over 0.2 s and snaps when close; frames aim at 30 a second', () => {
    expect(easeFloor(0.1, 0.2, 0.1)).toBeCloseTo(0.15, 6);
    expect(easeFloor(0.1, 0.2, 1)).toBeCloseTo(0.2, 6);
    expect(easeFloor(0.199, 0.2, 0.01)).toBe(0.2);
    expect(nextFrameDelay(5)).toBeCloseTo(16.3, 6);
    expect(nextFrameDelay(40)).toBe(0);
  });
});
