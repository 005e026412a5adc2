import { describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import { isoDate } from '../terms/dates';
import {
  extensionPhase,
  extensionReasons,
  extensionSentences,
  extensionTimeline,
  extensionWindow,
  holidaysKnown,
  isWorkingDay,
  specialConsiderationBy,
  timelineLegend,
  type ExtensionTimeline,
} from './extensions';

const at = (y: number, m: number, d: number, h = 0, mi = 0, s = 0, ms = 0) =>
  new Date(y, m - 1, d, h, mi, s, ms);

describe('special-consideration deadline', () => {
  it.each([
    ['skips a weekend', at(2026, 4, 10, 17), at(2026, 4, 15, 23, 59)],
    ['skips Easter', at(2026, 4, 2, 17), at(2026, 4, 9, 23, 59)],
    ['skips Christmas, Boxing Day and the additional day', at(2026, 12, 24, 9), at(2026, 12, 31, 23, 59)],
    ['skips Anzac Day and its additional day', at(2026, 4, 24, 12), at(2026, 4, 30, 23, 59)],
    ['never counts the due day', at(2026, 3, 2, 0, 0), at(2026, 3, 5, 23, 59)],
    ['counts weekends only in a year without holidays', at(2028, 4, 13, 17), at(2028, 4, 18, 23, 59)],
    ['skips the 2027 additional Christmas and Boxing days', at(2027, 12, 23, 17), at(2027, 12, 30, 23, 59)],
  ])('%s', (_, due, by) => {
    expect(specialConsiderationBy(due)).toEqual(by);
  });

  it('knows the years of the holiday table only', () => {
    expect([2025, 2026, 2027, 2028].map(holidaysKnown)).toEqual([false, true, true, false]);
    expect(isWorkingDay(at(2026, 6, 8))).toBe(false);
    expect(isWorkingDay(at(2026, 6, 9))).toBe(true);
    expect(isWorkingDay(at(2026, 6, 13))).toBe(false);
  });
});

describe('extension window', () => {
  it('opens at 00:01 four days before the due day, holidays or not', () => {
    const window = extensionWindow(at(2026, 4, 10, 17), 'assignment', false);
    expect(window).toEqual({
      eligible: true,
      code: 'eligible',
      reason: extensionReasons.eligible,
      opensAt: at(2026, 4, 6, 0, 1),
      closesAt: at(2026, 4, 10, 17),
      maxDays: 5,
    });
  });

  it.each([
    ['across the end of daylight saving', at(2026, 4, 8, 9), at(2026, 4, 4, 0, 1)],
    ['across the start of daylight saving', at(2026, 10, 6, 23, 59), at(2026, 10, 2, 0, 1)],
    ['from an ISO text', '2026-03-05T06:00:00.000Z', at(2026, 3, 1, 0, 1)],
  ])('opens %s', (_, due, opens) => {
    expect(extensionWindow(due, 'quiz', false).opensAt).toEqual(opens);
  });

  it.each([
    ['exam', true, 'exam', at(2026, 6, 10, 9)],
    ['exam', false, 'exam', null],
    ['assignment', true, 'group', null],
    ['assignment', false, 'no-due-date', null],
    ['assignment', false, 'no-due-date', 'not a date'],
    ['other', false, 'no-due-date', ''],
  ] as const)('refuses kind %s with group %s as %s', (kind, group, code, due) => {
    const window = extensionWindow(due, kind, group);
    expect(window).toMatchObject({
      eligible: false,
      code,
      reason: extensionReasons[code],
      opensAt: null,
      closesAt: null,
    });
  });

  it('is open up to and including the due time', () => {
    const due = at(2026, 4, 10, 17);
    const window = extensionWindow(due, 'assignment', false);
    expect(extensionPhase(window, at(2026, 4, 6, 0, 0, 59, 999))).toBe('not-open');
    expect(extensionPhase(window, at(2026, 4, 6, 0, 1))).toBe('open');
    expect(extensionPhase(window, due)).toBe('open');
    expect(extensionPhase(window, new Date(due.getTime() + 1))).toBe('closed');
    expect(extensionPhase(extensionWindow(due, 'exam', false), due)).toBe('none');
  });
});

function cells(timeline: ExtensionTimeline, mark: 'window' | 'due' | 'special' | 'today') {
  return timeline.days.filter((d) => d[mark]).map((d) => isoDate(d.date));
}

describe('timeline', () => {
  const due = at(2026, 4, 10, 17);

  it('runs from two days before the window to the day after special consideration', () => {
    const timeline = extensionTimeline(due, 'assignment', false, at(2026, 4, 7, 12))!;
    expect(isoDate(timeline.days[0].date)).toBe('2026-04-04');
    expect(isoDate(timeline.days.at(-1)!.date)).toBe('2026-04-16');
    expect(timeline.days).toHaveLength(13);
    expect(cells(timeline, 'window')).toEqual(['2026-04-06', '2026-04-07', '2026-04-08', '2026-04-09']);
    expect(cells(timeline, 'due')).toEqual(['2026-04-10']);
    expect(cells(timeline, 'special')).toEqual([
      '2026-04-11',
      '2026-04-12',
      '2026-04-13',
      '2026-04-14',
      '2026-04-15',
    ]);
    expect(cells(timeline, 'today')).toEqual(['2026-04-07']);
    expect(timeline).toMatchObject({
      phase: 'open',
      specialBy: at(2026, 4, 15, 23, 59),
      holidaysKnown: true,
      todayOff: null,
    });
    expect(timelineLegend(timeline)).toEqual(['Today', 'Extension window', 'Due', 'Special consideration']);
  });

  it.each([
    ['a week before the strip', at(2026, 3, 28, 8), '2026-03-28', '2026-04-16', null],
    ['eight days before the strip', at(2026, 3, 27, 8), '2026-04-04', '2026-04-16', 'before'],
    ['a week after the strip', at(2026, 4, 23, 20), '2026-04-04', '2026-04-23', null],
    ['eight days after the strip', at(2026, 4, 24, 8), '2026-04-04', '2026-04-16', 'after'],
  ])('stretches to today %s, or marks it off', (_, now, firstDay, lastDay, off) => {
    const timeline = extensionTimeline(due, 'assignment', false, now)!;
    expect(isoDate(timeline.days[0].date)).toBe(firstDay);
    expect(isoDate(timeline.days.at(-1)!.date)).toBe(lastDay);
    expect(timeline.todayOff).toBe(off);
    expect(cells(timeline, 'today')).toEqual(off ? [] : [isoDate(now)]);
  });

  it('gives an exam or group task the special-consideration strip without a window', () => {
    for (const [kind, group] of [
      ['exam', false],
      ['assignment', true],
    ] as const) {
      const timeline = extensionTimeline(due, kind, group, at(2026, 1, 5))!;
      expect(isoDate(timeline.days[0].date)).toBe('2026-04-04');
      expect(cells(timeline, 'window')).toEqual([]);
      expect(timeline.phase).toBe('none');
      expect(timelineLegend(timeline)).toEqual(['Due', 'Special consideration']);
    }
  });

  it('has no timeline without a due date', () => {
    expect(extensionTimeline(null, 'assignment', false, due)).toBe(null);
    expect(extensionTimeline('soon', 'assignment', false, due)).toBe(null);
  });
});

describe('sentences', () => {
  const due = at(2026, 4, 10, 17);
  const sentences = (now: Date, kind = 'assignment', dueAt: Date = due) =>
    extensionSentences(extensionTimeline(dueAt, kind, false, now)!, now);

  it.each([
    [
      'before the window',
      at(2026, 4, 1, 9),
      'Simple extension: you can ask from Mon 6 Apr until Fri 10 Apr, 17:00, for up to 5 days.',
      'Special consideration: apply by Wed 15 Apr, 11:59 pm.',
    ],
    [
      'in the window',
      at(2026, 4, 10, 17),
      'Simple extension: you can ask now, until Fri 10 Apr, 17:00, for up to 5 days.',
      'Special consideration: apply by Wed 15 Apr, 11:59 pm.',
    ],
    [
      'after the due time',
      at(2026, 4, 15, 23, 59),
      'The simple extension window closed Fri 10 Apr, 17:00.',
      'Special consideration: apply by Wed 15 Apr, 11:59 pm.',
    ],
    [
      'after special consideration',
      at(2026, 4, 15, 23, 59, 0, 1),
      'The simple extension window closed Fri 10 Apr, 17:00.',
      'Special consideration closed Wed 15 Apr, 11:59 pm.',
    ],
    [
      'from the year before',
      at(2025, 12, 1),
      'Simple extension: you can ask from Mon 6 Apr 2026 until Fri 10 Apr 2026, 17:00, for up to 5 days.',
      'Special consideration: apply by Wed 15 Apr 2026, 11:59 pm.',
    ],
  ])('%s', (_, now, extension, special) => {
    expect(sentences(now)).toEqual({ extension, special });
  });

  it('gives the reason when there is no window, and notes a year without holidays', () => {
    expect(sentences(at(2028, 3, 1), 'exam', at(2028, 4, 13, 17))).toEqual({
      extension: 'Exams cannot get a simple extension. Special consideration covers them.',
      special:
        "Special consideration: apply by Tue 18 Apr, 11:59 pm (weekends skipped; that year's public holidays are not listed yet).",
    });
  });
});
