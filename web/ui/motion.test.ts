import { describe, expect, test } from 'vitest';
import { installMatchMedia } from '../testing/media';
import {
  anchoredOrigin,
  blurPx,
  enterScale,
  motionAllowed,
  nearestSnap,
  prefersReducedMotion,
  projectMomentum,
  rubberBand,
  springs,
  springTransition,
  surfaceEnterMotion,
  velocityTracker,
} from './motion';

describe('springTransition', () => {
  test.each([
    ['move', 0, 0.4],
    ['snappy', 0, 0.25],
    ['drawer', 0.2, 0.3],
    ['drop', 0.2, 0.35],
    ['rotate', 0.2, 0.4],
  ] as const)('%s has bounce %s and lasts %s s', (name, bounce, duration) => {
    expect(springTransition(springs[name])).toEqual({ type: 'spring', bounce, duration });
  });

  test('bounce is clamped and rounded; a zero velocity is left out', () => {
    expect(springTransition({ damping: 1.4, response: 0.3 }, 0)).toEqual({
      type: 'spring',
      bounce: 0,
      duration: 0.3,
    });
    expect(springTransition({ damping: 0.3333, response: 0.3 }, -120)).toEqual({
      type: 'spring',
      bounce: 0.667,
      duration: 0.3,
      velocity: -120,
    });
  });
});

describe('velocityTracker', () => {
  test('measures over the last 100 ms, keeping at least two samples', () => {
    const t = velocityTracker();
    expect(t.velocity()).toBe(0);
    t.add(0, 0);
    expect(t.velocity()).toBe(0);
    t.add(10, 50);
    expect(t.velocity()).toBe(200);
    t.add(40, 150);
    // The first sample is now more than 100 ms older than the newest and is dropped.
    expect(t.velocity()).toBe(300);
    t.add(40, 1000);
    // Only two samples remain, however far apart.
    expect(t.velocity()).toBeCloseTo(0);
  });

  test('no elapsed time gives no velocity', () => {
    const t = velocityTracker();
    t.add(0, 5);
    t.add(9, 5);
    expect(t.velocity()).toBe(0);
  });
});

test('momentum, snapping and the pull past a bound', () => {
  expect(projectMomentum(0, 1000)).toBeCloseTo(499);
  expect(projectMomentum(0, 1000, 1)).toBeCloseTo(999);
  expect(projectMomentum(0.5, -400, -1)).toBe(0.5);
  expect(nearestSnap(0.6, [0, 1])).toBe(1);
  expect(nearestSnap(0.5, [0, 1])).toBe(0);
  expect(rubberBand(1.2, 0, 1)).toBeCloseTo(1.11);
  expect(rubberBand(-0.4, 0, 1)).toBeCloseTo(-0.22);
  expect(rubberBand(0.3, 0, 1)).toBe(0.3);
});

test('entering surfaces: scale, blur and the motion states', () => {
  expect(enterScale(0)).toBe(0.96);
  expect(enterScale(1)).toBe(1);
  expect(blurPx(0.5, 25)).toBe('12.50px');
  expect(blurPx(2, 20)).toBe('20.00px');
  expect(blurPx(-1, 20)).toBe('0.00px');
  const moving = surfaceEnterMotion({
    blurToken: '--mat-pop-blur',
    restBlur: 20,
    motionOk: true,
    flat: false,
  });
  expect(moving.initial).toEqual({ opacity: 0, scale: 0.96, '--mat-pop-blur': '0px' });
  expect(moving.animate).toEqual({ opacity: 1, scale: 1, '--mat-pop-blur': '20px' });
  expect(moving.exit).toEqual(moving.initial);
  expect(surfaceEnterMotion({ blurToken: '--b', restBlur: 20, motionOk: true, flat: true }).initial).toEqual({
    opacity: 0,
    scale: 0.96,
  });
  expect(
    surfaceEnterMotion({ blurToken: '--b', restBlur: 20, motionOk: false, flat: false }).initial,
  ).toEqual({
    opacity: 0,
  });
});

test('anchoredOrigin places the anchor centre in the surface box, clamped', () => {
  const surface = { left: 100, top: 100, width: 200, height: 100 };
  expect(anchoredOrigin({ left: 150, top: 90, width: 20, height: 20 }, surface)).toBe('30% 0%');
  expect(anchoredOrigin({ left: 900, top: 0, width: 10, height: 10 }, surface)).toBe('150% -50%');
  expect(anchoredOrigin({ left: 133.333, top: 100, width: 0, height: 0 }, surface)).toBe('16.67% 0%');
});

test('motionAllowed follows the reduced-motion preference', () => {
  const media = installMatchMedia();
  expect(motionAllowed()).toBe(true);
  media.set('(prefers-reduced-motion: reduce)', true);
  expect(prefersReducedMotion()).toBe(true);
  expect(motionAllowed()).toBe(false);
});
