import { afterEach, describe, expect, it } from 'vitest';

import type { ClassItem } from '../shell/contracts/studyData';
import { claimClassAutoStart, classAutostartKey, classOnNow, currentClassInUnits } from './classNow';
import { nextUpForUnit } from './nextUp';

const day = (h: number, m = 0) => new Date(2025, 2, 10, h, m);
const item = (s: number, e: number, title: string, unit: string | null = 'ABCD1234'): ClassItem => ({
  start: day(s),
  end: day(e),
  title,
  unit,
});

// A fixture timetable of one day: a lecture 9-10, a tute 10-11 overlapping a lab 10:00-10:30
// would be ambiguous, so the lab runs 14-16 in another unit.
const timetable = [
  item(9, 10, 'ABCD1234 Lecture'),
  item(10, 11, 'ABCD1234 Tute'),
  item(14, 16, 'Chemistry Lab', ' efgh5678 '),
];

describe('the class on now', () => {
  it.each([
    ['the middle of a lecture', day(9, 30), { unit: 'ABCD1234', stream: 'lecture' }],
    [
      'the minute a tute starts, which is when the lecture has ended',
      day(10),
      { unit: 'ABCD1234', stream: 'tutorial' },
    ],
    ['a lab of a trimmed lower-case unit', day(15), { unit: 'EFGH5678', stream: 'tutorial' }],
    ['between classes', day(12), null],
  ])('%s', (_name, now, expected) => {
    const found = classOnNow(now, timetable);
    if (expected === null) expect(found).toBeNull();
    else expect(found).toMatchObject({ ...expected, start: expect.any(Date), end: expect.any(Date) });
  });

  it.each([
    ['overlapping classes', [item(9, 11, 'ABCD1234 Lecture'), item(10, 11, 'ABCD1234 Tutorial')]],
    ['a malformed unit', [item(9, 11, 'Lecture', 'ABC123')]],
    ['a title naming both streams', [item(9, 11, 'Lecture and Tutorial')]],
    ['a prelecture', [item(9, 11, 'Prelecture quiz')]],
    ['no unit', [item(9, 11, 'Lecture', null)]],
    ['a broken time', [{ ...item(9, 11, 'Lecture'), end: new Date(Number.NaN) }]],
  ])('gives none for %s', (_name, items) => {
    expect(classOnNow(day(10, 15), items)).toBeNull();
  });

  it('takes today at the class minutes, and only units the student takes', () => {
    const later = new Date(2025, 2, 11, 9, 15);
    const found = classOnNow(later, [{ ...item(9, 10, 'Lecture'), start: day(9), end: day(10) }])!;
    expect(found.start).toEqual(new Date(2025, 2, 11, 9, 0));
    expect(found.end).toEqual(new Date(2025, 2, 11, 10, 0));
    expect(currentClassInUnits(day(9, 30), timetable, ['EFGH5678'])).toBeNull();
  });
});

describe('claiming a class for its automatic start', () => {
  afterEach(() => localStorage.clear());
  it('grants each class once', () => {
    const klass = classOnNow(day(9, 30), timetable)!;
    expect(claimClassAutoStart(klass)).toBe(true);
    expect(claimClassAutoStart(klass)).toBe(false);
    expect(localStorage.getItem(classAutostartKey)).toBe(`ABCD1234|${day(9).toISOString()}`);
    expect(claimClassAutoStart(classOnNow(day(10, 30), timetable)!)).toBe(true);
  });
});

describe('what comes next for a unit', () => {
  const now = day(9);
  const hour = 3_600_000;
  const at = (ms: number) => new Date(now.getTime() + ms).toISOString();
  const a = (id: string, dueIn: number, weight?: number) => ({
    id,
    unit: 'ABCD1234',
    name: id,
    due: at(dueIn),
    status: 'todo',
    weight,
  });
  const cls = (inMs: number) => [
    { uid: 'c', start: at(inMs), end: at(inMs + hour), title: 'Lecture', unit: 'ABCD1234' },
  ];

  it.each([
    [
      'an overdue assessment before a class in an hour',
      [a('late', -hour), a('later', 10 * 24 * hour)],
      cls(hour),
      'late',
    ],
    [
      'a class in two days before an assessment in ten',
      [a('later', 10 * 24 * hour)],
      cls(48 * hour),
      'Lecture',
    ],
    [
      'an assessment in ten days when no class is within a week',
      [a('later', 10 * 24 * hour)],
      cls(8 * 24 * hour),
      'later',
    ],
    ['the heavier of two due together', [a('light', 2 * hour, 10), a('heavy', 2 * hour, 40)], null, 'heavy'],
    ['nothing', [{ ...a('done', hour), status: 'done' }], null, undefined],
  ])('%s', (_name, list, events, title) => {
    expect(nextUpForUnit(now, 'ABCD1234', list, events)?.title).toBe(title);
  });
});
