import { beforeEach, describe, expect, test, vi } from 'vitest';
import { charDelay, lineStarts, spokenWords, typedCount, typingEnd } from './demoTiming';
import { calloutWidth, placeCallout, spotlightRect } from './tourLayout';
import { lectureRoute, stepsFor, studyContext, tourSteps } from './tourSteps';
import {
  createTourStore,
  readTourSeen,
  saveTourSeen,
  shouldAutoStartTour,
  tourStorageKey,
} from './tourStore';

const win = { width: 1440, height: 900 };

describe('spotlightRect', () => {
  test.each([
    [
      'grows by the pad',
      { top: 100, left: 200, width: 50, height: 20 },
      6,
      { top: 94, left: 194, width: 62, height: 32 },
    ],
    [
      'keeps 4 px inside the top left',
      { top: 0, left: 1, width: 40, height: 40 },
      6,
      { top: 4, left: 4, width: 43, height: 42 },
    ],
    [
      'keeps 4 px inside the bottom right',
      { top: 880, left: 1420, width: 30, height: 30 },
      6,
      { top: 874, left: 1414, width: 22, height: 22 },
    ],
    [
      'a box outside the window has no size',
      { top: 950, left: 1500, width: 10, height: 10 },
      6,
      { top: 944, left: 1494, width: 0, height: 0 },
    ],
    [
      'another pad',
      { top: 100, left: 100, width: 10, height: 10 },
      0,
      { top: 100, left: 100, width: 10, height: 10 },
    ],
  ])('%s', (_, rect, pad, want) => {
    expect(spotlightRect(rect, win, pad)).toEqual(want);
  });

  test('the pad is 6 px unless given', () => {
    expect(spotlightRect({ top: 100, left: 100, width: 10, height: 10 }, win)).toEqual({
      top: 94,
      left: 94,
      width: 22,
      height: 22,
    });
  });
});

describe('placeCallout', () => {
  const size = { width: 360, height: 240 };
  test.each([
    ['no spotlight: centred', null, size, win, { top: 330, left: 540, side: 'centre' }],
    [
      'right of a sidebar item, top level with it',
      { top: 120, left: 8, width: 204, height: 40 },
      size,
      win,
      { top: 120, left: 226, side: 'right' },
    ],
    [
      'right, but kept 16 px above the bottom edge',
      { top: 800, left: 8, width: 204, height: 40 },
      size,
      win,
      { top: 644, left: 226, side: 'right' },
    ],
    [
      'left when the right has no room',
      { top: 50, left: 1000, width: 420, height: 40 },
      size,
      win,
      { top: 50, left: 626, side: 'left' },
    ],
    [
      'below a wide target near the top',
      { top: 40, left: 100, width: 1240, height: 60 },
      size,
      win,
      { top: 114, left: 100, side: 'below' },
    ],
    [
      'below in a narrow window, kept 16 px from the right edge',
      { top: 40, left: 300, width: 100, height: 40 },
      size,
      { width: 500, height: 900 },
      { top: 94, left: 124, side: 'below' },
    ],
    [
      'above a wide target near the bottom',
      { top: 700, left: 40, width: 1360, height: 150 },
      size,
      win,
      { top: 446, left: 40, side: 'above' },
    ],
    [
      'centred when no side has room',
      { top: 4, left: 4, width: 1432, height: 892 },
      size,
      win,
      { top: 330, left: 540, side: 'centre' },
    ],
    [
      'a window smaller than the callout keeps it 16 px from the top left',
      null,
      { width: 360, height: 240 },
      { width: 300, height: 200 },
      { top: 16, left: 16, side: 'centre' },
    ],
  ] as const)('%s', (_, spot, callout, window, want) => {
    expect(placeCallout(spot, callout, window)).toEqual(want);
  });

  test.each([
    [true, 1440, 392],
    [false, 1440, 360],
    [true, 400, 368],
    [false, 380, 348],
  ])('width with demo %s in a window %i wide is %i', (demo, w, want) => {
    expect(calloutWidth(demo, w)).toBe(want);
  });
});

describe('the tour record', () => {
  beforeEach(() => localStorage.clear());

  test.each([
    ['finished', { version: 1, how: 'finished', at: '2026-01-02T03:04:05.000Z' }, true],
    ['skipped, another version number', { version: 7, how: 'skipped', at: 'x' }, true],
    ['another word', { version: 1, how: 'closed', at: 'x' }, false],
    ['a version that is text', { version: '1', how: 'finished', at: 'x' }, false],
    ['no time', { version: 1, how: 'finished' }, false],
    ['an array', [1, 'finished', 'x'], false],
    ['a number', 3, false],
  ])('%s counts as a record: %s', (_, value, counts) => {
    localStorage.setItem(tourStorageKey, JSON.stringify(value));
    expect(readTourSeen() !== null).toBe(counts);
  });

  test('text that is not JSON, or storage that throws, is no record', () => {
    localStorage.setItem(tourStorageKey, '{oops');
    expect(readTourSeen()).toBeNull();
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('locked');
    });
    expect(readTourSeen()).toBeNull();
    get.mockRestore();
  });

  test('saving writes version 1, the word and the time in UTC with milliseconds; a failed write is dropped', () => {
    saveTourSeen('skipped', new Date(Date.UTC(2026, 4, 6, 7, 8, 9, 10)));
    expect(JSON.parse(localStorage.getItem(tourStorageKey)!)).toEqual({
      version: 1,
      how: 'skipped',
      at: '2026-05-06T07:08:09.010Z',
    });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(() => saveTourSeen('finished')).not.toThrow();
    set.mockRestore();
  });
});

describe('shouldAutoStartTour', () => {
  const record = { version: 1, how: 'finished' as const, at: 'x' };
  test.each([
    ['first run in the app on Today', null, '/today', true, false, true],
    ['outside the app', null, '/today', false, false, false],
    ['already open', null, '/today', true, true, false],
    ['seen before', record, '/today', true, false, false],
    ['on another page', null, '/calendar', true, false, false],
    ['below Today', null, '/today/x', true, false, false],
  ])('%s', (_, rec, path, installed, open, want) => {
    expect(shouldAutoStartTour(rec, path, '/today', installed, open)).toBe(want);
  });
});

describe('tourStore', () => {
  beforeEach(() => localStorage.clear());

  test('start, go and end, with listeners called in order and the same state object between changes', () => {
    const store = createTourStore();
    const calls: string[] = [];
    store.subscribe(() => calls.push('a'));
    const stopB = store.subscribe(() => calls.push('b'));
    const closed = store.get();
    expect(closed).toEqual({ open: false, index: 0, from: null });

    store.go(3);
    store.end('finished');
    expect(calls).toEqual([]);
    expect(store.get()).toBe(closed);
    expect(localStorage.getItem(tourStorageKey)).toBeNull();

    store.start('find');
    expect(store.get()).toEqual({ open: true, index: 0, from: 'find' });
    expect(store.get()).toBe(store.get());
    store.go(4);
    store.go(-2);
    expect(store.get().index).toBe(0);
    store.go(5);
    store.start('settings');
    expect(store.get()).toEqual({ open: true, index: 0, from: 'settings' });
    expect(calls).toEqual(['a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b']);

    stopB();
    store.end('skipped');
    expect(store.get()).toEqual({ open: false, index: 0, from: null });
    expect(readTourSeen()?.how).toBe('skipped');
    expect(calls.slice(-1)).toEqual(['a']);
  });
});

describe('steps', () => {
  test('fifteen unique steps; No-AI mode keeps nine with their other bodies', () => {
    expect(tourSteps).toHaveLength(15);
    expect(new Set(tourSteps.map((s) => s.id)).size).toBe(15);
    const noAi = stepsFor(true, new Set());
    expect(noAi.map((s) => s.id)).toEqual([
      'welcome',
      'today',
      'study',
      'notes',
      'record',
      'ai',
      'revise',
      'brain',
      'done',
    ]);
    expect(noAi.find((s) => s.id === 'record')?.body).toMatch(/^The mic at the top of your notes/);
    expect(noAi.find((s) => s.id === 'ai')?.body).toMatch(/^No-AI mode is on/);
    const all = stepsFor(false, new Set(['talk']));
    expect(all.map((s) => s.id)).not.toContain('talk');
    expect(all.find((s) => s.id === 'record')?.body).toMatch(/^The mic beside Ask Vessa/);
  });

  test.each([
    ['the last unit studied', 'MERQ3261', ['KOLV3412', 'MERQ3261'], 7, '/study/MERQ3261?week=7&mode=lecture'],
    [
      'a last unit that is no longer the student’s gives the first',
      'OLD1000',
      ['KOLV3412'],
      3,
      '/study/KOLV3412?week=3&mode=lecture',
    ],
    ['no current week gives week 1', null, ['KOLV3412'], null, '/study/KOLV3412?week=1&mode=lecture'],
    ['a break gives week 1', null, ['KOLV3412'], 'break', '/study/KOLV3412?week=1&mode=lecture'],
    ['no units gives the Study page', 'KOLV3412', [], 4, '/study'],
  ] as const)('lecture route: %s', (_, last, codes, week, want) => {
    expect(lectureRoute(studyContext(last, codes, week))).toBe(want);
  });
});

describe('demo timing', () => {
  test('the delay is 95 ms after a space and uneven otherwise', () => {
    expect([0, 1, 2, 3].map((n) => charDelay('ab c', n))).toEqual([58, 58 + 14, 58 + 5, 95]);
  });

  test('a line types character by character and ends at the sum of its delays', () => {
    const text = 'ab c';
    const end = typingEnd(text, 100);
    expect(end).toBe(100 + 58 + 72 + 63 + 95);
    expect(typedCount(text, 100, 157)).toBe(0);
    expect(typedCount(text, 100, 158)).toBe(1);
    expect(typedCount(text, 100, end - 1)).toBe(3);
    expect(typedCount(text, 100, end)).toBe(4);
    const [a, b] = lineStarts(['ab c', 'x'], 300);
    expect(a).toBe(300);
    expect(b).toBe(typingEnd('ab c', 300) + 380);
  });

  test('spoken words: one at the start, one more every 260 ms', () => {
    const line = 'so the anchor is';
    expect(spokenWords(line, 400, 399)).toBe('');
    expect(spokenWords(line, 400, 400)).toBe('so');
    expect(spokenWords(line, 400, 660)).toBe('so the');
    expect(spokenWords(line, 400, 99999)).toBe(line);
  });
});
