import { describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import {
  addDays,
  clockToMinutes,
  daysBetween,
  hourClock,
  inDaysOrWeeks,
  isoDate,
  minutesOfDay,
  sameDay,
  shortDate,
  shortDateYear,
  timeHHMM,
} from './dates';

const at = (y: number, m: number, d: number, h = 0, mi = 0) => new Date(y, m - 1, d, h, mi);

describe('daysBetween', () => {
  it('runs in Sydney time', () => {
    expect(at(2026, 4, 4).getTimezoneOffset()).toBe(-660);
    expect(at(2026, 4, 6).getTimezoneOffset()).toBe(-600);
  });

  // Sydney leaves daylight saving on 5 April 2026 and starts it again on 4 October 2026.
  it.each([
    ['over the end of daylight saving', at(2026, 4, 4, 12), at(2026, 4, 5, 12), 1],
    ['from the long day itself', at(2026, 4, 5), at(2026, 4, 6), 1],
    ['across the long day', at(2026, 4, 4), at(2026, 4, 6), 2],
    ['over the start of daylight saving', at(2026, 10, 3, 23, 30), at(2026, 10, 4, 0, 30), 1],
    ['from the short day itself', at(2026, 10, 4), at(2026, 10, 5), 1],
    ['backwards', at(2026, 10, 5), at(2026, 10, 3), -2],
    ['late evening to early morning', at(2026, 3, 1, 23, 59), at(2026, 3, 2, 0, 1), 1],
    ['a whole year', at(2026, 1, 1), at(2027, 1, 1), 365],
  ])('%s', (_, from, to, days) => {
    expect(daysBetween(from, to)).toBe(days);
  });

  it('adds calendar days at local midnight on the daylight-saving days', () => {
    expect(addDays(at(2026, 4, 4, 10), 1)).toEqual(at(2026, 4, 5));
    expect(addDays(at(2026, 4, 5, 1), 1)).toEqual(at(2026, 4, 6));
    expect(addDays(at(2026, 10, 3, 22), 2)).toEqual(at(2026, 10, 5));
    expect(addDays(at(2026, 3, 2), -2)).toEqual(at(2026, 2, 28));
    expect(sameDay(at(2026, 4, 5, 0), at(2026, 4, 5, 23, 59))).toBe(true);
    expect(sameDay(at(2026, 4, 5, 23, 59), at(2026, 4, 6))).toBe(false);
  });
});

describe('inDaysOrWeeks', () => {
  it.each([
    [-3, 'today'],
    [0, 'today'],
    [1, 'tomorrow'],
    [2, 'in 2 days'],
    [13, 'in 13 days'],
    [14, 'in 2 weeks'],
    [17, 'in 2 weeks'],
    [18, 'in 3 weeks'],
    [60, 'in 9 weeks'],
  ])('%i days', (days, text) => {
    const from = at(2026, 3, 20, 18);
    expect(inDaysOrWeeks(from, addDays(from, days))).toBe(text);
  });

  it('counts calendar days, not hours', () => {
    expect(inDaysOrWeeks(at(2026, 3, 1, 23, 59), at(2026, 3, 2, 0, 1))).toBe('tomorrow');
    expect(inDaysOrWeeks(at(2026, 3, 1, 0, 1), at(2026, 3, 1, 23, 59))).toBe('today');
  });
});

describe('date texts', () => {
  it('builds short dates and clocks from the name lists', () => {
    expect(shortDate(at(2026, 3, 3))).toBe('Tue 3 Mar');
    expect(shortDate(at(2026, 12, 27))).toBe('Sun 27 Dec');
    expect(shortDateYear(at(2026, 8, 3), at(2026, 6, 21))).toBe('Mon 3 Aug');
    expect(shortDateYear(at(2027, 2, 22), at(2026, 12, 20))).toBe('Mon 22 Feb 2027');
    expect(timeHHMM(at(2026, 3, 3, 9, 5))).toBe('09:05');
    expect(timeHHMM(at(2026, 3, 3, 23, 59))).toBe('23:59');
    expect(isoDate(at(2026, 4, 5, 23, 30))).toBe('2026-04-05');
    expect(hourClock(8)).toBe('08:00');
    expect(hourClock(17)).toBe('17:00');
    expect(minutesOfDay(at(2026, 3, 3, 13, 45))).toBe(825);
  });

  it.each([
    ['9:30', 570],
    ['09:30', 570],
    ['0:00', 0],
    ['23:59', 1439],
    ['24:00', null],
    ['9:3', null],
    ['930', null],
    ['', null],
  ])('clockToMinutes(%j)', (clock, minutes) => {
    expect(clockToMinutes(clock)).toBe(minutes);
  });
});
