import { describe, expect, test } from 'vitest';
import {
  badgesPerStrip,
  classKind,
  isNavActive,
  nextUpText,
  pageMaterial,
  sidebarUnitLayout,
} from './navModel';

describe('sidebarUnitLayout', () => {
  const rows = (shown: number, left: number, label: boolean, spacer: boolean) => ({
    layout: 'rows',
    label,
    shown,
    left,
    spacer,
  });
  const badges = (shown: number, left: number, label: boolean) => ({
    layout: 'badges',
    label,
    shown,
    left,
    spacer: false,
  });
  test.each([
    ['height unknown', 10, null, true, 6, rows(10, 0, true, true)],
    ['no units', 0, 100, false, 6, rows(0, 0, false, true)],
    // 15 + rows(10) + 12 = 365 does not fit 300; 15 + rows(8) = 285 does.
    ['ten units in a closed rail 300 px tall', 10, 300, false, 6, rows(7, 3, false, false)],
    ['closed rail, all rows fit exactly', 3, 15 + 100 + 12, false, 6, rows(3, 0, false, true)],
    [
      'closed rail too short for one row',
      3,
      46,
      false,
      6,
      { layout: 'rows', label: false, shown: 0, left: 0, spacer: false },
    ],
    ['open rail, all rows with the label', 3, 33 + 100 + 12, true, 6, rows(3, 0, true, true)],
    // 10 units at 6 per strip is 2 strips: 4 + 56 + 4 = 64.
    ['open rail, badges with the label', 10, 33 + 64, true, 6, badges(10, 0, true)],
    ['open rail, badges without the label', 10, 9 + 64, true, 6, badges(10, 0, false)],
    ['open rail, one strip of two with a +n badge', 10, 9 + 64 - 1, true, 6, badges(5, 5, false)],
    [
      'open rail, not even one strip',
      10,
      9 + 31,
      true,
      6,
      { layout: 'badges', label: false, shown: 0, left: 0, spacer: false },
    ],
  ])('%s', (_, n, h, open, p, want) => {
    expect(sidebarUnitLayout(n, h, open, p)).toEqual(want);
  });

  test.each([
    [null, 6],
    [196, 6],
    [227, 6],
    [228, 7],
    [10, 1],
  ])('badges per strip of width %j', (w, want) => {
    expect(badgesPerStrip(w)).toBe(want);
  });
});

describe('navigation', () => {
  test.each([
    ['/vessa', 'bleed'],
    ['/today', 'reading'],
    ['/revise/', 'reading'],
    ['/settings/ai', 'reading'],
    ['/settingsx', 'full'],
    ['/units/ABCD1234', 'full'],
  ])('material of %s', (path, want) => {
    expect(pageMaterial(path)).toBe(want);
  });

  test.each([
    ['/deadlines', '/deadlines', true],
    ['/deadlines/x', '/deadlines', true],
    ['/deadlinesx', '/deadlines', false],
    ['/units', '/units', true],
    ['/units/ABCD1234/files', '/units', false],
    ['/units/ZZZZ9999', '/units', true],
  ])('%s activates %s: %s', (path, item, want) => {
    expect(isNavActive(path, item, ['abcd1234'])).toBe(want);
  });
});

describe('the next item under a unit', () => {
  const now = new Date(2026, 2, 9, 10, 0); // a Monday
  test.each([
    [{ kind: 'assessment', title: 'Essay', at: new Date(2026, 2, 1), overdue: true }, 'Essay · overdue'],
    [
      { kind: 'assessment', title: 'Essay', at: new Date(2026, 2, 9, 23, 59), overdue: false },
      'Essay · today',
    ],
    [{ kind: 'assessment', title: 'Quiz', at: new Date(2026, 2, 15, 9), overdue: false }, 'Quiz · Sun'],
    [
      { kind: 'assessment', title: 'Exam', at: new Date(2026, 2, 16, 9), overdue: false },
      'Exam · Mon 16 Mar',
    ],
    [
      { kind: 'class', title: 'ABCD1234 Lecture', at: new Date(2026, 2, 9, 14, 30), unit: 'ABCD1234' },
      'Lecture 2:30pm',
    ],
    [
      { kind: 'class', title: 'ABCD1234 - Workshop:', at: new Date(2026, 2, 10, 9), unit: 'ABCD1234' },
      'Workshop Tue 9am',
    ],
    [{ kind: 'class', title: 'ABCD1234', at: new Date(2026, 2, 10, 12), unit: 'ABCD1234' }, 'Class Tue 12pm'],
  ] as const)('%j', (next, want) => {
    const stream = (t: string) => (/lecture/i.test(t) ? 'lecture' : null);
    expect(nextUpText(next, now, stream)).toBe(want);
  });

  test('a class whose title names its stream is called by it', () => {
    expect(classKind('Tutorial 3', 'ABCD1234', 'tutorial')).toBe('Tutorial');
    expect(nextUpText(null, now)).toBeNull();
  });
});
