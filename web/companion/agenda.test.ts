import { describe, expect, test } from 'vitest';
import { clockTime, hourStrip, localDateTimeMs, upcomingDue, upcomingEvents } from './agenda';
import type { AgendaItem, DueEntry } from './bridge';

const at = (hh: number, mm = 0, day = 10) => new Date(2026, 2, day, hh, mm).getTime();
const iso = (ms: number) => new Date(ms).toISOString();
const item = (
  kind: AgendaItem['kind'],
  from: number,
  to: number,
  unit: string | null = null,
): AgendaItem => ({
  kind,
  title: `${kind} ${unit}`,
  unit,
  where: null,
  start: iso(from),
  end: iso(to),
});

describe('localDateTimeMs', () => {
  test.each([
    ['2026-03-10', '9:05', at(9, 5)],
    ['2026-03-10', '09:05', at(9, 5)],
    ['2026-03-10', '9.05', NaN],
    ['2026-3-10', '9:05', NaN],
    ['2026-03-10', '905', NaN],
  ])('%s %s', (date, time, out) => {
    expect(localDateTimeMs(date, time)).toBe(out);
  });
});

describe('hourStrip', () => {
  test.each([
    [at(7, 30), null],
    [at(8, 0), 8],
    [at(20, 59), 20],
    [at(21, 0), null],
  ])('at %s the slot marked now is %s', (now, hour) => {
    const strip = hourStrip([], now);
    expect(strip).toHaveLength(13);
    expect(strip.find((s) => s.now)?.hour ?? null).toBe(hour);
  });

  test('a class decides its hours and a block in the same hours does not change them', () => {
    const strip = hourStrip(
      [item('class', at(9, 30), at(11), 'COMP1234'), item('block', at(10), at(12), 'MATH1001')],
      at(8),
    );
    const kinds = Object.fromEntries(strip.map((s) => [s.hour, [s.kind, s.unit]]));
    expect(kinds[8]).toEqual(['empty', null]);
    expect(kinds[9]).toEqual(['class', 'COMP1234']);
    expect(kinds[10]).toEqual(['class', 'COMP1234']);
    expect(kinds[11]).toEqual(['block', 'MATH1001']);
    expect(kinds[12]).toEqual(['empty', null]);
  });
});

test('upcomingEvents keeps what has not ended today, by start, the first n', () => {
  const items = [
    item('class', at(14), at(15), 'B'),
    item('class', at(8), at(9), 'past'),
    item('block', at(11), at(13), 'A'),
    item('class', at(9, 0, 11), at(10, 0, 11), 'tomorrow'),
    item('class', at(16), at(17), 'C'),
  ];
  expect(upcomingEvents(items, at(12)).map((i) => i.unit)).toEqual(['A', 'B', 'C']);
  expect(upcomingEvents(items, at(12), 2).map((i) => i.unit)).toEqual(['A', 'B']);
});

test('upcomingDue keeps entries no older than a day, soonest first', () => {
  const due = (title: string, ms: number): DueEntry => ({ title, unit: 'U', at: iso(ms), to: '/' });
  const now = at(12);
  const entries = [
    due('later', now + 5e6),
    due('23h ago', now - 23 * 3.6e6),
    due('25h ago', now - 25 * 3.6e6),
  ];
  expect(upcomingDue(entries, now).map((e) => e.title)).toEqual(['23h ago', 'later']);
});

test.each([
  [at(9, 5), '9:05'],
  [at(0, 0), '0:00'],
  [at(23, 59), '23:59'],
])('clockTime(%s) is %s', (ms, out) => {
  expect(clockTime(ms)).toBe(out);
});
