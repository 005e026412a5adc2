import { beforeEach, describe, expect, it } from 'vitest';
import { addDays } from '../study/terms/dates';
import { nextUpItem } from '../study/assessments/marks';
import { termsInForce } from '../study/terms/terms';
import type { Timetable } from '../study/timetable/timetable';
import {
  laterClasses,
  laterTodayLine,
  firstViewToday,
  reviewMinutesText,
  studyCommandArgs,
  todayClasses,
  weekParam,
} from './today';

const ev = (uid: string, h: number, title: string, day = 4) => ({
  uid,
  start: new Date(2026, 2, day, h).toISOString(),
  end: new Date(2026, 2, day, h + 1).toISOString(),
  title,
  unit: 'MERQ3243',
});
const timetable: Timetable = {
  events: [ev('a', 14, 'Lecture'), ev('b', 16, 'Tutorial'), ev('c', 9, 'Lecture'), ev('d', 14, 'Lab', 5)],
  source: { kind: 'file', label: 'x', importedAt: '' },
};

describe('next up and later today', () => {
  it('a class at 14:00 seen at 13:00 is next up, the 16:00 one is later today', () => {
    const now = new Date(2026, 2, 4, 13, 0);
    const classes = todayClasses(timetable, now);
    expect(classes.map((c) => c.key)).toEqual(['c', 'a', 'b']);
    const next = nextUpItem(now, classes, []);
    expect(next).toMatchObject({ kind: 'class', key: 'a' });
    expect(laterTodayLine(laterClasses(classes, next, now))).toBe('16:00 MERQ3243 Tutorial');
  });
});

describe('week context', () => {
  const term = termsInForce()[0];
  it.each([
    ['5', term.start, 5],
    ['14', addDays(term.start, 14), 3],
    ['x', addDays(term.start, 14), 3],
    [null, term.examStart, term.weeks],
  ])('week %s on %s is %i', (value, date, week) => {
    expect(weekParam(value, date)).toBe(week);
  });

  it.each([
    ['stu graph theory', 'graph theory'],
    ['STUDY  week 3', 'week 3'],
    ['st graphs', null],
    ['stuff graphs', null],
    ['study', null],
  ])('%s gives %s', (q, out) => {
    expect(studyCommandArgs(q)).toBe(out);
  });
});

describe('hero helpers', () => {
  beforeEach(() => localStorage.clear());
  it('waves on the first view of a day only', () => {
    const day = new Date(2026, 2, 4, 8);
    expect(firstViewToday(day)).toBe(true);
    expect(firstViewToday(new Date(2026, 2, 4, 20))).toBe(false);
    expect(firstViewToday(new Date(2026, 2, 5, 7))).toBe(true);
  });
  it.each([
    [0, 'about a minute'],
    [1, 'about a minute'],
    [6, 'about 6 min'],
  ])('%i minutes of review read %s', (m, text) => {
    expect(reviewMinutesText(m)).toBe(text);
  });
});
