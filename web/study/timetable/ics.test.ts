import { describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import { isoDate, timeHHMM } from '../terms/dates';
import {
  CalendarError,
  icsAddDuration,
  icsDate,
  icsExpandRule,
  icsUnescape,
  parseIcs,
  splitIcsRecords,
  stripUnitCode,
  type TimetableEvent,
} from './ics';
import { findUnitCode } from '../data/unitCode';

const calendar = (...events: string[]) =>
  ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Test//EN', ...events, 'END:VCALENDAR', ''].join('\r\n');
const vevent = (...lines: string[]) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT'].join('\r\n');
const local = (iso: string) => {
  const d = new Date(iso);
  return `${isoDate(d)} ${timeHHMM(d)}`;
};
const starts = (events: TimetableEvent[]) => events.map((e) => local(e.start));

describe('recurrence', () => {
  const series = (rule: string, ...more: string[]) =>
    parseIcs(
      calendar(
        vevent(
          'UID:s1',
          'SUMMARY:COMP1000 Lecture',
          'DTSTART:20260304T090000',
          'DTEND:20260304T110000',
          `RRULE:${rule}`,
          ...more,
        ),
      ),
    );

  it('skips the weekdays of the first week that lie before the first start', () => {
    expect(starts(series('FREQ=WEEKLY;BYDAY=MO,WE;INTERVAL=2;COUNT=5'))).toEqual([
      '2026-03-04 09:00',
      '2026-03-16 09:00',
      '2026-03-18 09:00',
      '2026-03-30 09:00',
      '2026-04-01 09:00',
    ]);
  });

  it('keeps the local time of day across the end of daylight saving', () => {
    const events = series('FREQ=WEEKLY;BYDAY=WE;COUNT=2', 'EXDATE:20260304T090000').concat(
      parseIcs(
        calendar(vevent('UID:d', 'DTSTART:20260330T090000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=2')),
      ),
    );
    expect(events.map((e) => [e.start, e.end])).toEqual([
      ['2026-03-10T22:00:00.000Z', '2026-03-11T00:00:00.000Z'],
      ['2026-03-29T22:00:00.000Z', '2026-03-29T23:00:00.000Z'],
      ['2026-04-05T23:00:00.000Z', '2026-04-06T00:00:00.000Z'],
    ]);
  });

  it('reaches the count before it applies the exclusions', () => {
    expect(series('FREQ=WEEKLY;COUNT=10')).toHaveLength(10);
    const excluded = series(
      'FREQ=WEEKLY;COUNT=10',
      'EXDATE:20260318T090000,20260401T090000',
      'EXDATE:20260415T090000',
    );
    expect(excluded).toHaveLength(7);
    expect(starts(excluded)).not.toContain('2026-03-18 09:00');
    expect(excluded.map((e) => e.uid)).toEqual(['s1#0', 's1#1', 's1#2', 's1#3', 's1#4', 's1#5', 's1#6']);
  });

  it('keeps a class that starts exactly at UNTIL', () => {
    // 09:00 in Sydney on 18 March is 22:00 UTC the day before.
    expect(series('FREQ=WEEKLY;UNTIL=20260317T220000Z')).toHaveLength(3);
    expect(series('FREQ=WEEKLY;UNTIL=20260317T215959Z')).toHaveLength(2);
    expect(series('FREQ=WEEKLY;UNTIL=20260318')).toHaveLength(2);
  });

  it('runs for one year without an end rule', () => {
    const events = series('FREQ=WEEKLY');
    expect(events).toHaveLength(53);
    expect(local(events.at(-1)!.start)).toBe('2027-03-03 09:00');
  });

  it.each([
    [
      'daily with an interval',
      'FREQ=DAILY;INTERVAL=2;COUNT=3',
      ['2026-03-04 09:00', '2026-03-06 09:00', '2026-03-08 09:00'],
    ],
    [
      'daily up to UNTIL',
      'FREQ=DAILY;UNTIL=20260306T090000',
      ['2026-03-04 09:00', '2026-03-05 09:00', '2026-03-06 09:00'],
    ],
    [
      'weekly on three days',
      'FREQ=WEEKLY;BYDAY=FR,WE,MO;COUNT=3',
      ['2026-03-04 09:00', '2026-03-06 09:00', '2026-03-09 09:00'],
    ],
    ['a numbered weekday', 'FREQ=WEEKLY;BYDAY=1FR;COUNT=2', ['2026-03-06 09:00', '2026-03-13 09:00']],
    ['an unknown frequency', 'FREQ=MONTHLY;COUNT=5', ['2026-03-04 09:00']],
    ['no frequency', 'COUNT=5', ['2026-03-04 09:00']],
    ['a BYDAY with no known day', 'FREQ=WEEKLY;BYDAY=XX,1ZZ', ['2026-03-04 09:00']],
    ['an empty BYDAY', 'FREQ=WEEKLY;BYDAY=;COUNT=3', ['2026-03-04 09:00']],
    ['a word for INTERVAL', 'FREQ=WEEKLY;INTERVAL=two;COUNT=2', ['2026-03-04 09:00', '2026-03-11 09:00']],
    [
      'a word for COUNT',
      'FREQ=DAILY;COUNT=ten;UNTIL=20260305T230000',
      ['2026-03-04 09:00', '2026-03-05 09:00'],
    ],
    ['an absurd INTERVAL', 'FREQ=WEEKLY;INTERVAL=99999999999999999999', ['2026-03-04 09:00']],
    ['a zero INTERVAL', 'FREQ=DAILY;INTERVAL=0;COUNT=2', ['2026-03-04 09:00', '2026-03-05 09:00']],
  ])('%s', (_, rule, expected) => {
    expect(starts(series(rule))).toEqual(expected);
  });

  it('stops at 500 occurrences of one event, and at one year without UNTIL', () => {
    expect(series('FREQ=DAILY;COUNT=1000')).toHaveLength(365);
    expect(series('FREQ=DAILY;UNTIL=20400101T000000Z')).toHaveLength(500);
    expect(series('FREQ=WEEKLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;UNTIL=20300101')).toHaveLength(500);
  });

  it('expands a rule directly, with its exclusions', () => {
    const first = new Date(2026, 2, 2, 9);
    const occurrences = icsExpandRule(first, new Date(2026, 2, 2, 10), 'FREQ=DAILY;COUNT=3', [
      new Date(2026, 2, 3, 9),
    ]);
    expect(occurrences.map((o) => [o.start, o.end])).toEqual([
      [first, new Date(2026, 2, 2, 10)],
      [new Date(2026, 2, 4, 9), new Date(2026, 2, 4, 10)],
    ]);
  });
});

describe('a hostile or oversize feed', () => {
  const endless = (n: number) =>
    Array.from({ length: n }, (_, i) =>
      vevent(`UID:e${i}`, 'DTSTART:20260302T090000', 'RRULE:FREQ=DAILY;UNTIL=20400101'),
    );

  it('refuses a calendar that expands past 20,000 occurrences, quickly', () => {
    const began = performance.now();
    expect(() => parseIcs(calendar(...endless(1000)))).toThrow(
      new CalendarError('That calendar has more than 20,000 classes in it. Export one semester at a time.'),
    );
    expect(performance.now() - began).toBeLessThan(2000);
    expect(parseIcs(calendar(...endless(40)))).toHaveLength(20_000);
  });

  it('does not loop on a weekly rule without a known day', () => {
    const events = parseIcs(
      calendar(vevent('UID:x', 'DTSTART:20260302T090000', 'RRULE:FREQ=WEEKLY;BYDAY=NOPE;UNTIL=99991231')),
    );
    expect(events.map((e) => e.uid)).toEqual(['x#0']);
  });
});

describe('overrides and cancellations', () => {
  const master = vevent(
    'UID:lec',
    'SUMMARY:COMP1000 Lecture',
    'DTSTART;TZID=Australia/Sydney:20260302T090000',
    'DTEND;TZID=Australia/Sydney:20260302T100000',
    'RRULE:FREQ=WEEKLY;COUNT=4',
  );
  const moved = (from: string, to: string, ...more: string[]) =>
    vevent(
      'UID:lec',
      `RECURRENCE-ID;TZID=Australia/Sydney:${from}`,
      'SUMMARY:COMP1000 Lecture (moved)',
      `DTSTART:${to}`,
      ...more,
    );

  it('numbers a master occurrence by its place in the series', () => {
    expect(parseIcs(calendar(master)).map((e) => e.uid)).toEqual(['lec#0', 'lec#1', 'lec#2', 'lec#3']);
  });

  it('replaces the occurrence at the RECURRENCE-ID', () => {
    const events = parseIcs(calendar(moved('20260309T090000', '20260310T140000'), master));
    expect(events.map((e) => [e.uid, local(e.start), e.title])).toEqual([
      ['lec#0', '2026-03-02 09:00', 'Lecture'],
      ['lec#r0', '2026-03-10 14:00', 'Lecture (moved)'],
      ['lec#2', '2026-03-16 09:00', 'Lecture'],
      ['lec#3', '2026-03-23 09:00', 'Lecture'],
    ]);
    expect(local(events[1].end)).toBe('2026-03-10 15:00');
  });

  it('gives each override of one series its own uid', () => {
    const events = parseIcs(
      calendar(
        master,
        moved('20260309T090000', '20260310T140000'),
        moved('20260316T090000', '20260317T140000'),
      ),
    );
    expect(events.map((e) => e.uid)).toEqual(['lec#0', 'lec#r0', 'lec#r1', 'lec#3']);
    expect(new Set(events.map((e) => e.uid)).size).toBe(events.length);
  });

  it('drops a cancelled class and a cancelled series', () => {
    const cancelled = moved('20260309T090000', '20260309T090000', 'STATUS:cancelled');
    expect(parseIcs(calendar(master, cancelled)).map((e) => e.uid)).toEqual(['lec#0', 'lec#2', 'lec#3']);
    expect(parseIcs(calendar(master.replace('RRULE', 'STATUS:CANCELLED\r\nRRULE')))).toEqual([]);
  });
});

describe('reading events', () => {
  it('unfolds lines, ignores alarms and reads TZID times as local wall-clock', () => {
    const [event] = parseIcs(
      calendar(
        vevent(
          'UID:a1',
          'SUMMARY:MATH1013 Tuto',
          ' rial',
          '\t 3',
          'DTSTART;TZID=America/New_York:20260302T140000',
          'DTEND;TZID=America/New_York:20260302T150000',
          'LOCATION:Building 4\\, Room 2',
          'BEGIN:VALARM',
          'ACTION:DISPLAY',
          'SUMMARY:Alarm',
          'DESCRIPTION:Reminder',
          'TRIGGER:-PT15M',
          'END:VALARM',
        ),
      ),
    );
    expect(event).toEqual({
      uid: 'a1#0',
      start: '2026-03-02T03:00:00.000Z',
      end: '2026-03-02T04:00:00.000Z',
      title: 'Tutorial 3',
      unit: 'MATH1013',
      where: 'Building 4, Room 2',
    });
  });

  it.each([
    ['an em dash', 'LOCATION:—', undefined],
    ['dashes and spaces', 'LOCATION: - – ', undefined],
    ['nothing', 'LOCATION:', undefined],
    ['a quoted parameter holding a colon', 'LOCATION;ALTREP="https://maps.example/x;y":Room 5', 'Room 5'],
    ['a place', 'LOCATION:  Online  ', 'Online'],
  ])('reads the place of %s', (_, line, where) => {
    expect(parseIcs(calendar(vevent('DTSTART:20260302T090000', line)))[0].where).toBe(where);
  });

  it('works out ends, all-day events and uids without UID', () => {
    const events = parseIcs(
      calendar(
        vevent('SUMMARY:Lab', 'DTSTART:20260303T090000', 'DURATION:PT1H30M'),
        vevent('SUMMARY:Lab', 'DTSTART:20260304T090000'),
        vevent('SUMMARY:Easter', 'DTSTART;VALUE=DATE:20260405'),
        vevent('DTSTART:20260306T090000Z', 'DTEND:garbage', 'DURATION:P1X'),
      ),
    );
    expect(events.map((e) => [e.uid, local(e.start), local(e.end), e.allDay])).toEqual([
      ['Lab-20260303T090000#0', '2026-03-03 09:00', '2026-03-03 10:30', undefined],
      ['Lab-20260304T090000#0', '2026-03-04 09:00', '2026-03-04 10:00', undefined],
      ['Untitled-20260306T090000Z#0', '2026-03-06 20:00', '2026-03-06 21:00', undefined],
      ['Easter-20260405#0', '2026-04-05 00:00', '2026-04-06 00:00', true],
    ]);
  });

  it('takes the unit from the description when the title has none', () => {
    const [event] = parseIcs(
      calendar(vevent('SUMMARY:Workshop/1', 'DESCRIPTION:Unit 31251\\nWeek 2', 'DTSTART:20260302T090000')),
    );
    expect(event).toMatchObject({ title: 'Workshop', unit: '31251' });
  });

  it('skips events it cannot date, lines without a colon and unknown properties', () => {
    const events = parseIcs(
      calendar(
        vevent('SUMMARY:No start'),
        vevent('SUMMARY:Bad start', 'DTSTART:20260230T090000'),
        vevent('SUMMARY:Kept', 'this line has no colon', 'X-WR-NONSENSE;A=b:c', 'DTSTART:20260302T090000'),
      ),
    );
    expect(events.map((e) => e.title)).toEqual(['Kept']);
  });

  it('sorts every occurrence by start', () => {
    const events = parseIcs(
      calendar(
        vevent('UID:b', 'DTSTART:20260303T090000', 'RRULE:FREQ=DAILY;COUNT=2'),
        vevent('UID:a', 'DTSTART:20260302T120000', 'RRULE:FREQ=DAILY;COUNT=3'),
      ),
    );
    expect(events.map((e) => e.uid)).toEqual(['a#0', 'b#0', 'a#1', 'b#1', 'a#2']);
  });

  it('refuses text that is not a calendar and reads a to-do list as empty', () => {
    expect(() => parseIcs('BEGIN:VEVENT\nEND:VEVENT')).toThrow(
      new CalendarError("That isn't a calendar (.ics) file"),
    );
    try {
      parseIcs('');
    } catch (error) {
      expect(error).toBeInstanceOf(CalendarError);
      expect((error as Error).name).toBe('CalendarError');
    }
    expect(
      parseIcs(calendar('BEGIN:VTODO', 'SUMMARY:Essay', 'DTSTART:20260302T090000', 'END:VTODO')),
    ).toEqual([]);
  });

  it('splits records with repeated properties and upper-cased names', () => {
    const [record] = splitIcsRecords('BEGIN:VEVENT\nexdate;tzid=X:1\nEXDATE:2\nEND:VEVENT\nSUMMARY:outside');
    expect(record.get('EXDATE')).toEqual([
      { value: '1', params: { TZID: 'X' } },
      { value: '2', params: {} },
    ]);
    expect(record.has('SUMMARY')).toBe(false);
  });
});

describe('helpers', () => {
  it.each([
    ['Line\\nbreak\\Nagain', 'Line\nbreak\nagain'],
    ['a\\, b\\; c', 'a, b; c'],
    ['C:\\\\new', 'C:\\new'],
    ['plain', 'plain'],
  ])('icsUnescape(%j)', (value, text) => {
    expect(icsUnescape(value)).toBe(text);
  });

  it.each([
    ['20260302', new Date(2026, 2, 2), true],
    [' 20260302T090000 ', new Date(2026, 2, 2, 9), false],
    ['20260302T0930', new Date(2026, 2, 2, 9, 30), false],
    ['20260302T090000Z', new Date('2026-03-02T09:00:00Z'), false],
    ['20240229', new Date(2024, 1, 29), true],
  ])('icsDate(%j)', (value, date, allDay) => {
    expect(icsDate(value)).toEqual({ date, allDay });
  });

  it.each([
    '2026-03-02',
    '20261301',
    '20260230',
    '20250229',
    '20260302T2500',
    '20260302T096000',
    '20260302T09',
    '',
  ])('icsDate(%j) is no date', (value) => {
    expect(icsDate(value)).toBe(null);
  });

  const base = new Date('2026-03-02T00:00:00Z');
  it.each([
    ['PT1H30M', '2026-03-02T01:30:00.000Z'],
    ['P1W', '2026-03-09T00:00:00.000Z'],
    ['P1DT2H', '2026-03-03T02:00:00.000Z'],
    ['PT45S', '2026-03-02T00:00:45.000Z'],
    ['P', '2026-03-02T00:00:00.000Z'],
    ['-PT1H', null],
    ['PT1.5H', null],
    ['1H', null],
    ['P99999999999999999999W', null],
  ])('icsAddDuration(%j)', (value, end) => {
    expect(icsAddDuration(base, value)?.toISOString() ?? null).toBe(end);
  });

  it.each([
    ['COMP1000_LEC-01/2', 'COMP1000', 'COMP1000_LEC-01/2'],
    ['COMP1000 Lecture/2', 'COMP1000', 'Lecture'],
    ['COMP1000: Tutorial 3', 'COMP1000', 'Tutorial 3'],
    ['31251 | Workshop  ', '31251', 'Workshop'],
    ['Lab COMP1000-A', 'COMP1000', 'Lab'],
    ['XCOMP1000 Lab', 'COMP1000', 'XCOMP1000 Lab'],
    ['Lecture', null, 'Lecture'],
  ])('stripUnitCode(%j, %j)', (title, unit, text) => {
    expect(stripUnitCode(title, unit)).toBe(text);
  });

  it.each([
    ['COMP1000 Lecture', 'COMP1000'],
    ['31251 and MATH1013', 'MATH1013'],
    ['comp1000', null],
    ['ABCD12345', null],
    ['Room 12345', '12345'],
    ['https://unit.example/12345', null],
    ['id=12345', null],
    ['12345.5', null],
    ['123456', null],
    ['', null],
  ])('findUnitCode(%j)', (text, code) => {
    expect(findUnitCode(text)).toBe(code);
  });
});
