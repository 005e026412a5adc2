import { describe, expect, it } from 'vitest';
import { addDays } from '../study/dates';
import { nextUpItem } from '../study/marks';
import { termsInForce } from '../study/terms';
import type { Timetable } from '../study/timetable';
import {
  canvasFilesStateText,
  defaultLayout,
  hideSection,
  isDefaultLayout,
  laterClasses,
  laterTodayLine,
  moveSection,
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

describe('layout', () => {
  const ids = defaultLayout().order;
  it('moves, hides and resets', () => {
    let l = moveSection(defaultLayout(), 'semester', -1);
    expect(l.order.slice(0, 2)).toEqual(['semester', 'next-up']);
    expect(moveSection(l, 'semester', -1)).toBe(l);
    for (const id of ids) l = hideSection(l, id, true);
    expect(l.hidden).toHaveLength(4);
    expect(isDefaultLayout(l, ids)).toBe(false);
    expect(isDefaultLayout(defaultLayout(), ids)).toBe(true);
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

  it.each([
    [0, 'loading', 'Checking Canvas'],
    [0, 'error', 'Canvas files could not be read'],
    [0, 'off', 'Canvas is not connected'],
    [1, 'ready', '1 file from Canvas'],
    [3, 'ready', '3 files from Canvas'],
    [0, 'ready', 'No files from Canvas yet'],
  ] as const)('%i files %s', (n, state, text) => {
    expect(canvasFilesStateText(n, state)).toBe(text);
  });
});
