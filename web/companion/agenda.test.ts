import { describe, expect, test } from 'vitest';
import { clockTime, companionDay, hourStrip, localDateTimeMs, upcomingDue, upcomingEvents } from './agenda';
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

describe('companionDay', () => {
  const now = at(12);
  const base = {
    now,
    events: [],
    blocks: [],
    assessments: [],
    units: ['BIOL1001', 'COMP1234'],
    unit: 'COMP1234',
    ask: true,
    recording: null,
  };
  const open = (name: string, hoursFromNow: number, status = 'open') => ({
    name,
    unit: 'BIOL1001',
    due: iso(now + hoursFromNow * 3.6e6),
    status,
  });

  test('deadlines: one passed 23 hours ago stays, 25 hours ago goes, handed-in ones go, at most 10', () => {
    const day = companionDay({
      ...base,
      assessments: [
        open('late', -23),
        open('too late', -25),
        open('handed in', 5, 'submitted'),
        open('marked', 5, 'marked'),
        { name: 'no date', unit: null, due: null, status: 'open' },
        ...Array.from({ length: 12 }, (_, i) => open(`later ${i}`, 10 + i)),
      ],
    });
    expect(day.due[0]).toEqual({ title: 'late', unit: 'BIOL1001', at: now - 23 * 3.6e6 });
    expect(day.due).toHaveLength(10);
    expect(day.due.map((d) => d.title)).not.toContain('too late');
    expect(day.due.map((d) => d.title)).not.toContain('handed in');
  });

  test('classes and blocks of today and tomorrow, sorted, with the unit hue and an end never before the start', () => {
    const day = companionDay({
      ...base,
      events: [
        { title: 'Lab', unit: 'BIOL1001', where: 'B12', start: iso(at(14)), end: iso(at(13)) },
        { title: 'Lecture', unit: 'COMP1234', start: iso(at(9)), end: iso(at(10)) },
        { title: 'Holiday', start: iso(at(0)), end: iso(at(0, 0, 11)), allDay: true },
        { title: 'Day after', start: iso(at(9, 0, 12)), end: iso(at(10, 0, 12)) },
        { title: 'Broken', start: 'soon', end: 'later' },
      ],
      blocks: [
        { date: '2026-03-11', start: '9:00', end: '10:30', title: 'Revise', unit: 'BIOL1001' },
        { date: '2026-03-11', start: '9.00', end: '10:30', title: 'Bad time', unit: null },
      ],
    });
    expect(day.classes.map((c) => c.title)).toEqual(['Lecture', 'Lab']);
    expect(day.classes[1]).toMatchObject({ place: 'B12', start: at(14), end: at(14), hue: '#A0DF49' });
    expect(day.classes[0].hue).toBe('#9393EC');
    expect(day.blocks).toEqual([
      {
        title: 'Revise',
        unit: 'BIOL1001',
        place: null,
        start: at(9, 0, 11),
        end: at(10, 30, 11),
        hue: '#A0DF49',
      },
    ]);
    expect(day).toMatchObject({ unit: 'COMP1234', ask: true, recording: null });
    expect(day.tzOffsetMin).toBe(-new Date(now).getTimezoneOffset());
  });
});
