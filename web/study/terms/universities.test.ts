import { afterEach, describe, expect, it, vi } from 'vitest';
import { canvasHosts } from '../../platform/canvasHosts';
import {
  defaultUniversity,
  getUniversityId,
  isUniversityId,
  joinList,
  setCanvasUniversity,
  universities,
  universityIds,
  subscribeUniversityInForce,
} from './universities';

afterEach(() => setCanvasUniversity(null));

describe('university table', () => {
  it('has one row per id, in order, and every platform host is in the learning-platform table', () => {
    expect(universities.map((u) => u.id)).toEqual([...universityIds]);
    for (const u of universities) {
      if (u.canvasHost) expect(canvasHosts.find((h) => h.id === u.id)?.host).toBe(u.canvasHost);
    }
    expect(universities.filter((u) => u.canvasHost).map((u) => u.id)).toEqual(canvasHosts.map((h) => h.id));
  });

  it.each([
    ['uqby', true],
    ['other', true],
    ['UQBY', false],
    ['', false],
    [null, false],
  ])('isUniversityId(%s) is %s', (value, expected) => {
    expect(isUniversityId(value)).toBe(expected);
  });
});

describe('university in force', () => {
  it('answers the default university before anything is set', () => {
    expect(getUniversityId()).toBeNull();
    expect(defaultUniversity().id).toBe('uqby');
  });

  it.each([
    ['other', 'other'],
    ['uqby', 'uqby'],
    [null, null],
    ['harvard', null],
  ])('setCanvasUniversity(%s) puts %s in force', (id, expected) => {
    setCanvasUniversity('anu');
    setCanvasUniversity(id);
    expect(getUniversityId()).toBe(expected);
  });

  it('tells the listeners only on a change', () => {
    const listener = vi.fn();
    const stop = subscribeUniversityInForce(listener);
    setCanvasUniversity('uts');
    setCanvasUniversity('uts');
    expect(listener).toHaveBeenCalledTimes(1);
    setCanvasUniversity('bogus');
    setCanvasUniversity(undefined);
    expect(listener).toHaveBeenCalledTimes(2);
    stop();
  });
});

it.each([
  [[], ''],
  [['A'], 'A'],
  [['A', 'B'], 'A and B'],
  [['A', 'B', 'C'], 'A, B and C'],
])('joinList(%j) is %s', (words, expected) => {
  expect(joinList(words)).toBe(expected);
});
