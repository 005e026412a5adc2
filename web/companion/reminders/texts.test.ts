import { describe, expect, test } from 'vitest';
import type { Notice } from '../../notifications/notices';
import {
  reminderCandidates,
  reminderTexts,
  relativeTime,
  type ReminderAssessment,
  type ReminderInputs,
} from './texts';
import { fileTimeZone } from '../../testing';

// The student studies in Sydney; every date below is read on that clock.
fileTimeZone('Australia/Sydney');

const minute = 60_000;
const now = new Date(2026, 2, 18, 9, 0);
const at = (minutes: number) => new Date(now.getTime() + minutes * minute);

const none: ReminderInputs = { classes: [], assessments: [], marks: new Set(), blocks: [] };
const texts = (inputs: Partial<ReminderInputs>, when = now) =>
  reminderTexts(when, { ...none, ...inputs }).map((r) => [r.id, r.title, r.body]);

const assessment = (over: Partial<ReminderAssessment> = {}): ReminderAssessment => ({
  id: '101:1012',
  unit: 'MERQ3243',
  name: 'Weekly quiz 2',
  due: null,
  status: 'todo',
  mark: null,
  ...over,
});

describe('relativeTime', () => {
  test.each([
    [0.4, 'in a minute'],
    [1.4, 'in a minute'],
    [1.6, 'in 2 minutes'],
    [15, 'in 15 minutes'],
    [59.4, 'in 59 minutes'],
    [59.6, 'in an hour'],
    [89, 'in an hour'],
    [91, 'in 2 hours'],
    [23 * 60 + 29, 'in 23 hours'],
    [23 * 60 + 31, 'tomorrow'],
  ])('%s minutes ahead reads "%s"', (minutes, text) => {
    expect(relativeTime(at(minutes).getTime(), now)).toBe(text);
  });
});

describe('reminderTexts', () => {
  const lecture = { key: 'merq-lec', title: 'Lecture', unit: 'MERQ3243', where: 'Room 101' };

  test.each([
    [
      'starts in 15 minutes',
      15,
      [['class:merq-lec:2026-03-18', 'MERQ3243 in 15 minutes', 'Lecture, Room 101']],
    ],
    ['starts in a minute', 1, [['class:merq-lec:2026-03-18', 'MERQ3243 in a minute', 'Lecture, Room 101']]],
    ['starts in 16 minutes', 16, []],
    ['started a minute ago', -1, []],
    ['starts now', 0, []],
  ])('a class that %s', (_, minutes, expected) => {
    expect(texts({ classes: [{ ...lecture, start: at(minutes) }] })).toEqual(expected);
  });

  test('a class without a unit or a place is named by its title; an unreadable start is never due', () => {
    expect(
      texts({
        classes: [
          { key: 'club', title: 'Study club', unit: null, where: null, start: at(5) },
          { key: 'bad', title: 'Broken', unit: 'MERQ3243', where: null, start: new Date('nine') },
        ],
      }),
    ).toEqual([['class:club:2026-03-18', 'Study club in 5 minutes', 'Study club']]);
  });

  test.each([
    // Due the same evening is today, however many hours away.
    [
      'this evening',
      new Date(2026, 2, 18, 17, 59),
      [['due:101:1012', 'MERQ3243 due today', 'Weekly quiz 2']],
    ],
    [
      'just before midnight',
      new Date(2026, 2, 18, 23, 59),
      [['due:101:1012', 'MERQ3243 due today', 'Weekly quiz 2']],
    ],
    [
      'in 23 hours',
      new Date(2026, 2, 19, 8, 0),
      [['due:101:1012', 'MERQ3243 due tomorrow', 'Weekly quiz 2']],
    ],
    [
      'in exactly a day',
      new Date(2026, 2, 19, 9, 0),
      [['due:101:1012', 'MERQ3243 due tomorrow', 'Weekly quiz 2']],
    ],
    ['a minute over a day away', new Date(2026, 2, 19, 9, 1), []],
    ['an hour ago', new Date(2026, 2, 18, 8, 0), []],
  ])('an item due %s', (_, due, expected) => {
    expect(texts({ assessments: [assessment({ due: due.toISOString() })] })).toEqual(expected);
  });

  test('handed-in, marked and undated items are not reminded', () => {
    const due = at(120).toISOString();
    expect(
      texts({
        assessments: [
          assessment({ id: 'a', due, status: 'submitted' }),
          assessment({ id: 'b', due, status: 'marked', mark: 7 }),
          assessment({ id: 'c', due: null }),
          assessment({ id: 'd', due: 'next week' }),
        ],
      }),
    ).toEqual([]);
  });

  test('"today" and "tomorrow" follow the clock the student lives on', () => {
    // 11 pm in Sydney; the item is due at midnight, which is still the same day in London.
    const late = new Date('2026-03-18T12:00:00Z');
    const item = [assessment({ due: '2026-03-18T13:00:00Z' })];
    expect(texts({ assessments: item }, late)[0][1]).toBe('MERQ3243 due tomorrow');
    process.env.TZ = 'Europe/London';
    try {
      expect(texts({ assessments: item }, late)[0][1]).toBe('MERQ3243 due today');
    } finally {
      process.env.TZ = 'Australia/Sydney';
    }
  });

  test('a mark is announced only when it is new to the student', () => {
    const marked = [
      assessment({ id: 'new', unit: 'STAT2010', status: 'marked', mark: 17 }),
      assessment({ id: 'old', status: 'marked', mark: 8 }),
      assessment({ id: 'typed', status: 'marked', mark: null }),
    ];
    expect(texts({ assessments: marked, marks: new Set(['new', 'typed']) })).toEqual([
      ['mark:new', 'STAT2010 mark released', 'A mark is out for STAT2010. Open Lumora to see it.'],
    ]);
  });

  test.each([
    [
      'in 10 minutes',
      '09:10',
      'STAT2010',
      [['block:b1:2026-03-18', 'STAT2010 study block in 10 minutes', 'Lab report draft']],
    ],
    [
      'without a unit',
      '09:04',
      null,
      [['block:b1:2026-03-18', 'Study block in 4 minutes', 'Lab report draft']],
    ],
    ['in 11 minutes', '09:11', 'STAT2010', []],
    ['with an unreadable start', 'nine', 'STAT2010', []],
  ])('a study block %s', (_, start, unit, expected) => {
    expect(
      texts({ blocks: [{ id: 'b1', title: 'Lab report draft', unit, date: '2026-03-18', start }] }),
    ).toEqual(expected);
  });

  test('all of them come in the order of their events, a mark at now', () => {
    const out = reminderTexts(now, {
      classes: [{ ...lecture, start: at(12) }],
      assessments: [
        assessment({ due: at(180).toISOString() }),
        assessment({ id: 'm', unit: 'STAT2010', status: 'marked', mark: 17 }),
      ],
      marks: new Set(['m']),
      blocks: [{ id: 'b1', title: 'Reading', unit: 'ACCT1101', date: '2026-03-18', start: '09:05' }],
    });
    expect(out.map((r) => r.id)).toEqual([
      'mark:m',
      'block:b1:2026-03-18',
      'class:merq-lec:2026-03-18',
      'due:101:1012',
    ]);
  });
});

describe('reminderCandidates', () => {
  const notice = (over: Partial<Notice> = {}): Notice => ({
    id: 'ann:MERQ3243:x',
    kind: 'announcement',
    unit: 'MERQ3243',
    title: 'Room change',
    preview: '',
    from: null,
    at: at(-60).toISOString(),
    unread: true,
    ref: 'x',
    ...over,
  });
  const four = [1, 2, 3, 4].map((n) =>
    notice({ id: `ann:${n}`, title: `Post ${n}`, at: at(-n * 60).toISOString() }),
  );

  test.each([
    [0, ['Post 1', 'Post 2', 'Post 3']],
    [2, ['Post 1']],
    [3, []],
    [7, []],
  ])('four recent announcements with %s spent today', (spent, bodies) => {
    expect(reminderCandidates(now, four, spent).map((r) => r.body)).toEqual(bodies);
  });

  test('only unread notices of the last day with a time, never marks; ties by id', () => {
    const list = [
      notice({ id: 'b', at: at(-30).toISOString() }),
      notice({ id: 'a', at: at(-30).toISOString() }),
      notice({ id: 'day', at: at(-1440).toISOString() }),
      notice({ id: 'older', at: at(-1441).toISOString() }),
      notice({ id: 'read', unread: false }),
      notice({ id: 'mark:1', kind: 'mark' }),
      notice({ id: 'untimed', at: '' }),
    ];
    expect(reminderCandidates(now, list, 0).map((r) => r.id)).toEqual(['a', 'b', 'day']);
  });

  test('the words of announcements and messages, with and without a unit or a sender', () => {
    const list = [
      notice({ id: 'ann:1', at: at(-1).toISOString() }),
      notice({ id: 'ann:2', unit: null, title: 'Library hours', at: at(-2).toISOString() }),
      notice({
        id: 'msg:7',
        kind: 'message',
        unit: 'ACCT1101',
        from: 'Dr Lee',
        at: at(-3).toISOString(),
        lastAt: at(-3).toISOString(),
      }),
    ];
    expect(reminderCandidates(now, list, 0).map((r) => [r.title, r.body])).toEqual([
      ['MERQ3243 announcement', 'Room change'],
      ['Canvas announcement', 'Library hours'],
      ['ACCT1101 message', 'From Dr Lee. Open Lumora to read it.'],
    ]);
    expect(reminderCandidates(now, [notice({ kind: 'message', unit: null })], 0)[0]).toMatchObject({
      title: 'Canvas message',
      body: 'Open Lumora to read it.',
    });
  });

  test('a message with a later reply is news again', () => {
    const first = notice({ id: 'msg:7', kind: 'message', lastAt: at(-90).toISOString() });
    const replied = { ...first, lastAt: at(-5).toISOString() };
    const [a] = reminderCandidates(now, [first], 0);
    const [b] = reminderCandidates(now, [replied], 0);
    expect(a.id).toBe(`msg:7:${at(-90).toISOString()}`);
    expect(b.id).toBe(`msg:7:${at(-5).toISOString()}`);
    // Without a last activity the message's own time names it.
    expect(reminderCandidates(now, [{ ...first, lastAt: null }], 0)[0].id).toBe(`msg:7:${first.at}`);
  });
});
