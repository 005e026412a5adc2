import { describe, expect, test } from 'vitest';
import { curveSamples, iconMotionNames, iconMotions, partFrame, partFrames, springStep } from './iconMotions';

describe('springStep', () => {
  test.each([
    [{ damping: 1, response: 0.25 }],
    [{ damping: 0.7, response: 0.25 }],
    [{ damping: 0.72, response: 0.34 }],
  ])('starts at 0 and settles at 1 for %o', (spring) => {
    expect(springStep(0, spring)).toBe(0);
    expect(springStep(3, spring)).toBeCloseTo(1, 4);
  });

  test('an underdamped spring overshoots, a critically damped one does not', () => {
    const samples = (damping: number) =>
      Array.from({ length: 200 }, (_, i) => springStep(i / 100, { damping, response: 0.25 }));
    expect(Math.max(...samples(0.7))).toBeGreaterThan(1);
    expect(Math.max(...samples(1))).toBeLessThanOrEqual(1);
  });
});

describe('curves', () => {
  test('a pulse peaks at 1 and ends at rest', () => {
    const c = curveSamples('pulse');
    expect(Math.max(...c)).toBeCloseTo(1, 6);
    expect(c[0]).toBe(0);
    expect(c[c.length - 1]).toBe(0);
    expect(Math.abs(c[c.length - 2])).toBeGreaterThan(0.01);
    expect(c.length).toBeLessThan(201);
  });

  test('a step ends on its new pose', () => {
    const c = curveSamples('step', { damping: 0.72, response: 0.34 });
    expect(c[c.length - 1]).toBe(1);
  });
});

test('partFrame writes only the changes given, rounded to four decimals', () => {
  expect(partFrame({ y: -2, rotate: -4 }, 0.5)).toEqual({ transform: 'translate(0px, -1px) rotate(-2deg)' });
  expect(partFrame({ scale: 0.08, scaleY: 0.1 }, 1 / 3)).toEqual({ transform: 'scale(1.0267, 1.06)' });
  expect(partFrame({ y: 1.2, opacity: -0.75 }, 2)).toEqual({
    transform: 'translate(0px, 2.4px)',
    opacity: 0,
  });
  expect(partFrame({}, 1)).toEqual({});
});

test('the settings icon holds its 60° turn at the end; every other icon returns to rest', () => {
  for (const name of iconMotionNames) {
    for (const m of iconMotions[name]) {
      const frames = partFrames(m);
      const last = frames[frames.length - 1];
      if (name === 'settings') expect(last).toEqual({ transform: 'rotate(60deg)' });
      else {
        if (last.transform)
          expect(last.transform).toMatch(/^((translate\(0px, 0px\)|rotate\(0deg\)|scale\(1, 1\)) ?)+$/);
        if (last.opacity !== undefined) expect(last.opacity).toBe(1);
      }
    }
  }
});
