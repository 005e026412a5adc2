import { describe, expect, test } from 'vitest';
import type { TimetableEvent } from '../study/timetable/ics';
import type { ExamSummary } from './examSchedule';
import {
  buildExamPlan,
  examPlanMarkdown,
  hoursText,
  planMinutes,
  planSteps,
  weeksText,
  type PlanBlock,
} from './examPlan';
import type { KeptBlock } from './studyBlocks';
import { fileTimeZone } from '../testing';

fileTimeZone();

const now = new Date(2026, 2, 18, 10);
const all13 = Array.from({ length: 13 }, (_, i) => i + 1);

const exam = (over: Partial<ExamSummary> = {}): ExamSummary => ({
  id: 'x1',
  unit: 'MERQ3243',
  name: 'Final exam',
  at: new Date(2026, 5, 12, 9).toISOString(),
  weight: 50,
  dated: true,
  weeks: all13,
  ...over,
});

const cls = (
  y: number,
  m: number,
  d: number,
  from: [number, number],
  to: [number, number],
): TimetableEvent => ({
  uid: `c${m}-${d}-${from.join(':')}`,
  start: new Date(y, m, d, ...from).toISOString(),
  end: new Date(y, m, d, ...to).toISOString(),
  title: 'Tutorial',
  unit: 'BIOL1010',
});

const plan = (exams: ExamSummary[], events: TimetableEvent[] = [], kept: KeptBlock[] = [], at = now) =>
  buildExamPlan({ now: at, exams, events, kept });

const row = (b: PlanBlock) => `${b.date} ${b.start}-${b.end} ${b.title}`;

describe('the steps of a plan', () => {
  test('a 50 % exam far away gets ten spaced steps: six reviews, three mixed, the paper', () => {
    const blocks = plan([exam()]);
    expect(blocks.map((b) => b.title)).toEqual([
      'Revise weeks 1 to 3',
      'Revise weeks 4 to 5',
      'Revise weeks 6 to 7',
      'Revise weeks 8 to 9',
      'Revise weeks 10 to 11',
      'Revise weeks 12 to 13',
      'Mixed practice, weeks 1, 7 and 12',
      'Mixed practice, weeks 3, 9 and 10',
      'Mixed practice, weeks 5, 7 and 12',
      'Practice paper under time',
    ]);
    expect(blocks.map((b) => b.date)).toEqual([
      '2026-05-11',
      '2026-05-18',
      '2026-05-24',
      '2026-05-29',
      '2026-06-02',
      '2026-06-05',
      '2026-06-07',
      '2026-06-09',
      '2026-06-10',
      '2026-06-11',
    ]);
    expect(blocks[0]).toMatchObject({
      id: 'exam:x1:2026-05-11',
      source: 'exam',
      start: '16:00',
      end: '17:30',
      why: '32 days before MERQ3243 Final exam',
      kind: 'review',
      week: null,
    });
    expect(blocks[9]).toMatchObject({
      start: '16:00',
      end: '18:00',
      why: 'The day before MERQ3243 Final exam',
    });
  });

  test('eight days away: five steps', () => {
    const blocks = plan([exam({ at: new Date(2026, 2, 26, 9).toISOString() })]);
    expect(blocks.map((b) => b.title)).toEqual([
      'Revise weeks 1 to 5',
      'Revise weeks 6 to 9',
      'Revise weeks 10 to 13',
      'Mixed practice, weeks 1, 7 and 12',
      'Practice paper under time',
    ]);
  });

  test.each([
    [1, [1, 2, 3], ['Practice paper under time']],
    [2, [1, 2, 3], ['Revise weeks 1 to 3', 'Practice paper under time']],
    [
      4,
      [2],
      ['Revise week 2', 'Mixed practice, week 2', 'Mixed practice, week 2', 'Practice paper under time'],
    ],
    [3, [], ['Revise the unit', 'Mixed practice, the unit', 'Practice paper under time']],
    [0, [1], []],
  ])('%i steps over weeks %j', (n, weeks, titles) => {
    expect(planSteps(n, weeks).map((s) => s.title)).toEqual(titles);
  });

  test('the weeks’ text', () => {
    expect([[], [4], [3, 4, 5], [2, 5, 9]].map(weeksText)).toEqual([
      'the unit',
      'week 4',
      'weeks 3 to 5',
      'weeks 2, 5 and 9',
    ]);
  });

  test('three days away: a review two days before, the paper the day before, never today', () => {
    const blocks = plan([exam({ at: new Date(2026, 2, 21, 9).toISOString(), weeks: all13.slice(0, 12) })]);
    expect(blocks.map(row)).toEqual([
      '2026-03-19 16:00-17:30 Revise weeks 1 to 12',
      '2026-03-20 16:00-18:00 Practice paper under time',
    ]);
  });

  test('an exam planned to the start of exams says so', () => {
    const [first] = plan([exam({ dated: false, at: new Date(2026, 2, 21, 9).toISOString() })]);
    expect(first.why).toBe('2 days before MERQ3243 Final exam, planned to the start of exams');
  });
});

describe('placing the steps', () => {
  // The exam on Saturday 21 March: the review falls on Thursday, the paper on Friday.
  const soon = exam({ at: new Date(2026, 2, 21, 9).toISOString() });
  test.each([
    [
      'a class from 15:00 to 17:00 moves the step to 10:00',
      [
        [
          [15, 0],
          [17, 0],
        ],
      ],
      '10:00-11:30',
    ],
    [
      'a second class from 09:30 to 11:30 moves it to 13:00, up to the half hour before 15:00',
      [
        [
          [15, 0],
          [17, 0],
        ],
        [
          [9, 30],
          [11, 30],
        ],
      ],
      '13:00-14:30',
    ],
  ])('%s', (_, classes, slot) => {
    const events = (classes as [number, number][][]).map(([f, t]) => cls(2026, 2, 19, f, t));
    expect(plan([soon], events)[0].start + '-' + plan([soon], events)[0].end).toBe(slot);
  });

  test('a paper on that busy day starts at 19:00', () => {
    const events = [cls(2026, 2, 20, [15, 0], [17, 0]), cls(2026, 2, 20, [9, 30], [11, 30])];
    expect(row(plan([soon], events)[1])).toBe('2026-03-20 19:00-21:00 Practice paper under time');
  });

  test('a day with no room moves the step up to three days earlier, never before tomorrow', () => {
    // Wednesday 25 March, weight 10: steps on Friday 20, Sunday 22, Monday 23 and Tuesday 24.
    const later = exam({ at: new Date(2026, 2, 25, 9).toISOString(), weight: 10 });
    const dates = (events: TimetableEvent[]) => plan([later], events).map((b) => b.date);
    expect(dates([])).toEqual(['2026-03-20', '2026-03-22', '2026-03-23', '2026-03-24']);
    const full = (d: number) => cls(2026, 2, d, [0, 0], [23, 59]);
    expect(dates([full(22)])).toEqual(['2026-03-20', '2026-03-21', '2026-03-23', '2026-03-24']);
    expect(dates([full(20)])).toEqual(['2026-03-19', '2026-03-22', '2026-03-23', '2026-03-24']);
    expect(dates([full(19), full(20)])).toEqual(['2026-03-22', '2026-03-23', '2026-03-24']);
    // The paper cannot move back onto the day of the step before it.
    expect(dates([full(24)])).toEqual(['2026-03-20', '2026-03-22', '2026-03-23']);
  });

  test('a day already holding two plan blocks is skipped, but never for the day of the previous step', () => {
    const kept: KeptBlock[] = ['10:00', '13:00'].map((start, i) => ({
      unit: 'ZOOL2000',
      block: {
        id: `k${i}`,
        date: '2026-03-20',
        start,
        end: start.replace(/^1(\d)/, (_, d) => `1${+d + 1}`),
        source: 'exam',
      },
    }));
    // Friday is full of plan blocks; the paper cannot move onto Thursday, the review's day.
    expect(plan([soon], [], kept).map(row)).toEqual(['2026-03-19 16:00-17:30 Revise weeks 1 to 13']);
  });

  test('two exams on consecutive days share the cap of two a day', () => {
    const a = exam({ id: 'a', at: new Date(2026, 2, 23, 9).toISOString(), weight: 10 });
    const b = exam({ id: 'b', unit: 'ZOOL2000', at: new Date(2026, 2, 24, 9).toISOString(), weight: 10 });
    const blocks = plan([a, b]);
    const perDay = new Map<string, number>();
    for (const x of blocks) perDay.set(x.date, (perDay.get(x.date) ?? 0) + 1);
    expect(Math.max(...perDay.values())).toBe(2);
    // Each exam keeps at most one block a day, and blocks never overlap.
    expect(new Set(blocks.map((x) => x.id)).size).toBe(blocks.length);
    for (const [date] of perDay) {
      const day = blocks.filter((x) => x.date === date).sort((x, y) => x.start.localeCompare(y.start));
      if (day.length === 2) expect(day[0].end <= day[1].start).toBe(true);
    }
  });

  test('the same inputs give the same plan', () => {
    const input = [exam(), exam({ id: 'b', unit: 'ZOOL2000', at: new Date(2026, 5, 10, 13).toISOString() })];
    expect(plan(input)).toEqual(plan(input));
  });

  test('across the end of daylight saving the days stay calendar days and classes keep their clock', () => {
    const before = process.env.TZ;
    process.env.TZ = 'Australia/Sydney';
    // Clocks go back on Sunday 5 April 2026; the exam is on Tuesday 7 April at 09:00.
    const examAt = new Date(2026, 3, 7, 9);
    const blocks = plan(
      [exam({ at: examAt.toISOString(), weight: 10 })],
      [cls(2026, 3, 5, [17, 0], [18, 0])],
      [],
      new Date(2026, 3, 1, 12),
    );
    expect(blocks.map(row)).toEqual([
      '2026-04-02 16:00-17:30 Revise weeks 1 to 7',
      '2026-04-04 16:00-17:30 Revise weeks 8 to 13',
      '2026-04-05 10:00-11:30 Mixed practice, weeks 1, 7 and 12',
      '2026-04-06 16:00-18:00 Practice paper under time',
    ]);
    // The 17:00 class on the day the clocks change still rules out 16:00 to 17:30.
    expect(blocks[2].why).toBe('2 days before MERQ3243 Final exam');
    expect(blocks[3].why).toBe('The day before MERQ3243 Final exam');
    process.env.TZ = before;
  });
});

describe('what the plan says', () => {
  const blocks = plan([exam({ at: new Date(2026, 2, 21, 9).toISOString() })]);
  test('minutes, hours and markdown', () => {
    expect(planMinutes(blocks)).toBe(210);
    expect([60, 210, 0].map(hoursText)).toEqual(['1 hour', '3.5 hours', '0 hours']);
    expect(examPlanMarkdown('Exam plan', blocks)).toBe(
      [
        '# Exam plan',
        '',
        '- 2026-03-19 16:00 to 17:30: MERQ3243 Revise weeks 1 to 13. 2 days before MERQ3243 Final exam.',
        '- 2026-03-20 16:00 to 18:00: MERQ3243 Practice paper under time. The day before MERQ3243 Final exam.',
        '',
      ].join('\n'),
    );
  });
});
