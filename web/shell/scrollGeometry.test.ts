import { describe, expect, test } from 'vitest';
import { dragPosition, intersect, thumbGeometry } from './scrollGeometry';

describe('thumbGeometry', () => {
  test.each([
    ['nothing to scroll', [200, 200, 200.5, 0], null],
    ['a track shorter than 28 px', [27, 100, 1000, 0], null],
    ['at the top', [200, 100, 400, 0], { track: 200, length: 50, offset: 0 }],
    ['half way', [200, 100, 400, 150], { track: 200, length: 50, offset: 75 }],
    ['at the end', [200, 100, 400, 300], { track: 200, length: 50, offset: 150 }],
    ['very long content keeps 28 px', [200, 100, 100000, 0], { track: 200, length: 28, offset: 0 }],
    ['pulled past the top shrinks', [200, 100, 400, -20], { track: 200, length: 30, offset: 0 }],
    ['pulled far past the end stops at 12 px', [200, 100, 400, 400], { track: 200, length: 12, offset: 188 }],
  ] as const)('%s', (_, [t, c, s, p], out) => {
    expect(thumbGeometry(t, c, s, p)).toEqual(out);
  });
});

describe('dragPosition', () => {
  const base = { from: 0, track: 200, length: 50, visible: 100, content: 400 };
  test('dragging by the free length of the track scrolls from top to bottom', () => {
    expect(dragPosition({ ...base, delta: 150 })).toBe(300);
  });
  test.each([
    [-50, 0],
    [1000, 300],
    [75, 150],
  ])('a move of %s gives %s, never outside 0 to the maximum', (delta, out) => {
    expect(dragPosition({ ...base, delta })).toBe(out);
  });
  test('no room or nothing to scroll keeps the start', () => {
    expect(dragPosition({ ...base, from: 40, delta: 10, length: 200 })).toBe(40);
    expect(dragPosition({ ...base, from: 40, delta: 10, content: 100 })).toBe(40);
  });
});

test('intersect', () => {
  expect(
    intersect({ left: 0, top: 0, right: 10, bottom: 10 }, { left: 5, top: -5, right: 20, bottom: 5 }),
  ).toEqual({
    left: 5,
    top: 0,
    right: 10,
    bottom: 5,
  });
  expect(
    intersect({ left: 0, top: 0, right: 10, bottom: 10 }, { left: 10, top: 0, right: 20, bottom: 10 }),
  ).toBeNull();
});
