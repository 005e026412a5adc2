import { describe, expect, test } from 'vitest';
import { walkthroughContext } from './context';
import { aiAvailable } from './useAiAvailable';
import {
  arcPoint,
  cameraCorner,
  chapterAt,
  chapterFraction,
  keyHintAt,
  parseKeyPlace,
  pressScale,
  ringAt,
  rippleAt,
  segmentAt,
  typedAt,
  widthFactor,
} from './timeline';

describe('walkthroughContext', () => {
  const six = ['AAAA1111', 'BBBB2222', 'CCCC3333', 'DDDD4444', 'EEEE5555', 'FFFF6666'];
  const defaults = ['KOLV3412', 'KOLV3957', 'MERQ3261', 'MERQ3705', 'MERQ3248', 'KOLV3416'];
  test.each([
    ['no values: the defaults', {}, defaults, 'canvas.quenby.edu.au', 'Semester 2, 2026'],
    [
      'good values, the first six units',
      { units: [...six, 'GGGG7777'], canvasHost: 'Canvas.Example-Uni.edu', term: 'Spring 2026' },
      six,
      'Canvas.Example-Uni.edu',
      'Spring 2026',
    ],
    ['five units', { units: six.slice(0, 5) }, defaults, 'canvas.quenby.edu.au', 'Semester 2, 2026'],
    [
      'a unit with a space',
      { units: ['AB CD', ...six.slice(1)] },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
    [
      'a unit of 13 characters',
      { units: ['ABCDEFGHIJKLM', ...six.slice(1)] },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
    [
      'a host with a scheme',
      { canvasHost: 'https://canvas.uts.edu.au' },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
    [
      'a host with a slash',
      { canvasHost: 'canvas.uts.edu.au/x' },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
    [
      'a term of 25 characters',
      { term: 'Semester 2, 2026 extended' },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
    [
      'a term with other marks',
      { term: 'Term 1 (2026)' },
      defaults,
      'canvas.quenby.edu.au',
      'Semester 2, 2026',
    ],
  ])('%s', (_, values, units, host, term) => {
    const ctx = walkthroughContext(values, new Date(2026, 5, 1));
    expect(ctx.units).toEqual(units);
    expect(ctx.host).toBe(host);
    expect(ctx.term).toBe(term);
  });

  test.each([
    [new Date(2027, 0, 31), '1 May 2027'],
    [new Date(2028, 0, 31), '30 Apr 2028'],
    [new Date(2026, 11, 19), '19 Mar 2027'],
  ])('the expiry is 90 days after %s: %s', (today, text) => {
    expect(walkthroughContext({}, today).expText).toBe(text);
  });
});

describe('keyframes', () => {
  const frames = [
    [0, 0],
    [8, 252, 2],
    [10, 100],
  ] as const;
  test.each([
    [0, 0],
    [5.99, 0],
    [7, 126],
    [8, 252],
    [9.5, 252],
    [9.99, 252],
    [10, 100],
  ])('at %s s the value is %s', (t, want) => {
    const s = segmentAt(frames, t);
    expect(s.from + (s.to - s.from) * s.progress).toBeCloseTo(want);
  });
});

describe('camera and pointer', () => {
  test.each([
    ['the centre at zoom 1', [480, 300], 1, [0, 0]],
    ['a point in the middle at zoom 2', [480, 300], 2, [240, 150]],
    ['kept inside at the top left', [10, 10], 1.5, [0, 0]],
    ['kept inside at the bottom right', [950, 590], 1.5, [320, 200]],
  ] as const)('%s', (_, point, zoom, corner) => {
    const [x, y] = cameraCorner(point, zoom);
    expect(x).toBeCloseTo(corner[0]);
    expect(y).toBeCloseTo(corner[1]);
  });

  test.each([
    [300, 1.6],
    [439, 1.6],
    [440, 1.25],
    [599, 1.25],
    [600, 1],
  ])('a viewport %i px wide zooms by a factor %s', (w, a) => {
    expect(widthFactor(w)).toBe(a);
  });

  test('the arc starts and ends on its places and bulges up the screen, at most 60 px', () => {
    expect(arcPoint([0, 100], [400, 100], 0)).toEqual([0, 100]);
    const [x1, y1] = arcPoint([0, 100], [400, 100], 1);
    expect(x1).toBeCloseTo(400);
    expect(y1).toBeCloseTo(100);
    const mid = arcPoint([0, 100], [400, 100], 0.5);
    expect(mid[1]).toBeCloseTo(100 - 32);
    // Right to left bulges up too.
    expect(arcPoint([400, 100], [0, 100], 0.5)[1]).toBeCloseTo(68);
    expect(arcPoint([0, 100], [2000, 100], 0.5)[1]).toBeCloseTo(40);
    // Moving down and to the right still bulges up.
    const down = arcPoint([0, 0], [300, 400], 0.5);
    expect(down[1]).toBeLessThan(200);
  });

  test('the pointer presses in around a click and the ripple fades over 0.6 s', () => {
    expect(pressScale([5], 4.9)).toBe(1);
    expect(pressScale([5], 4.96)).toBeCloseTo(0.93);
    expect(pressScale([5], 5)).toBeCloseTo(0.86);
    expect(pressScale([5], 5.1)).toBeCloseTo(0.93);
    expect(pressScale([5], 5.25)).toBe(1);
    expect(rippleAt([5, 5.3], 5.2)?.click).toBe(5);
    expect(rippleAt([5, 5.3], 5.4)?.click).toBe(5.3);
    const start = rippleAt([5], 5)!;
    expect(start.scale).toBeCloseTo(0.35);
    expect(start.opacity).toBeCloseTo(0.5);
    expect(rippleAt([5], 5.61)).toBeNull();
  });
});

describe('rings, hints, chapters and typing', () => {
  test('the strongest ring shows; it settles from 10% too large', () => {
    const rings = [
      [1, 3, 'a'],
      [2.9, 5, 'b'],
    ] as const;
    expect(ringAt(rings, 0.9)).toBeNull();
    expect(ringAt(rings, 1)).toBeNull();
    expect(ringAt(rings, 1.14)?.key).toBe('a');
    expect(ringAt(rings, 1.14)?.strength).toBeCloseTo(0.5);
    expect(ringAt(rings, 1.14)!.scale).toBeGreaterThan(1);
    expect(ringAt(rings, 2)).toMatchObject({ key: 'a', strength: 1, scale: 1 });
    expect(ringAt(rings, 3)?.key).toBe('b');
    expect(ringAt(rings, 5)).toBeNull();
  });

  test('a key hint lasts 1.3 s, fading in over 0.15 s and rising 8 px', () => {
    const keys = [[21.6, '⌘ C']] as const;
    expect(keyHintAt(keys, 21.5)).toBeNull();
    expect(keyHintAt(keys, 21.6)).toMatchObject({ label: '⌘ C', opacity: 0, rise: 8 });
    expect(keyHintAt(keys, 22)).toMatchObject({ label: '⌘ C', opacity: 1, rise: 0 });
    expect(keyHintAt(keys, 22.8)!.opacity).toBeCloseTo(0.5);
    expect(keyHintAt(keys, 22.91)).toBeNull();
  });

  test('chapters last until the next one starts', () => {
    const chapters = [
      [0, 1.8, 'a'],
      [2.8, 4.8, 'b'],
      [5.8, 9.2, 'c'],
    ] as const;
    expect([0, 2.79, 2.8, 100].map((t) => chapterAt(chapters, t))).toEqual([0, 0, 1, 2]);
    expect(chapterFraction(chapters, 0, 1.4, 10)).toBeCloseTo(0.5);
    expect(chapterFraction(chapters, 2, 7.9, 10)).toBeCloseTo(0.5);
  });

  test('typed text grows at its rate, all at once at rate 0, a later entry replacing an earlier one', () => {
    const entries = [
      [1, 'url', 'a.example/x', 0],
      [2, 'name', 'Lumora', 9],
      [3, 'url', 'a.example/y', 0],
    ] as const;
    expect(typedAt(entries, 0.5).size).toBe(0);
    expect(Object.fromEntries(typedAt(entries, 2.34))).toEqual({ url: 'a.example/x', name: 'Lum' });
    expect(Object.fromEntries(typedAt(entries, 9))).toEqual({ url: 'a.example/y', name: 'Lumora' });
  });

  test.each([
    ['f-icloud:0.12,0.5', { key: 'f-icloud', fx: 0.12, fy: 0.5 }],
    ['c-create', { key: 'c-create', fx: 0.5, fy: 0.5 }],
  ])('place %s', (place, want) => {
    expect(parseKeyPlace(place)).toEqual(want);
  });
});

describe('aiAvailable', () => {
  test.each([
    [
      'the store’s active provider',
      { status: { active: 'openai' }, loaded: true },
      { kind: 'none' },
      'openai',
    ],
    [
      'loaded with none active',
      { status: { active: null }, loaded: true },
      { kind: 'own_key', provider: 'xai' },
      null,
    ],
    [
      'not loaded: the route’s provider',
      { status: null, loaded: false },
      { kind: 'own_key', provider: 'gemini' },
      'gemini',
    ],
    [
      'not loaded: a route without a provider means Anthropic',
      { status: null, loaded: false },
      { kind: 'own_key' },
      'anthropic',
    ],
    ['not loaded, no own key', { status: null, loaded: false }, { kind: 'none' }, null],
    ['not loaded, no live state', { status: null, loaded: false }, null, null],
  ] as const)('%s', (_, store, route, want) => {
    expect(aiAvailable(store, route)).toBe(want);
  });
});
