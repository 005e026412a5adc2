import { describe, expect, test } from 'vitest';
import type { TimetableEvent } from '../study/timetable/ics';
import type { SuggestInput } from '../shell/contracts/revision';
import { busyIntervalsOfDay, freeIntervals, mergeIntervals, suggestStudyBlocks } from './studyBlocks';

// Wednesday 18 March 2026, 07:00.
const now = new Date(2026, 2, 18, 7);
const at = (day: number, h: number, m = 0) => new Date(2026, 2, day, h, m);

const cls = (day: number, from: [number, number], to: [number, number]): TimetableEvent => ({
  uid: `c${day}-${from.join(':')}`,
  start: at(day, ...from).toISOString(),
  end: at(day, ...to).toISOString(),
  title: 'Lecture',
  unit: 'MERQ3243',
});

const task = (id: string, due: Date, weight: number | null = 20, over: object = {}) => ({
  id,
  unit: 'MERQ3243',
  name: id,
  due: due.toISOString(),
  weight,
  status: 'todo',
  ...over,
});

const suggest = (over: Partial<SuggestInput> & { prefs?: object } = {}) =>
  suggestStudyBlocks({ now, from: at(18, 0), events: [], assessments: [], kept: [], ...over });

const slots = (blocks: readonly { assessmentId?: string; date: string; start: string; end: string }[]) =>
  blocks.map((b) => `${b.assessmentId} ${b.date} ${b.start}-${b.end}`);

describe('free time', () => {
  test('busy intervals merge where they touch, empty ones are dropped', () => {
    expect(
      mergeIntervals([
        [120, 180],
        [60, 120],
        [60, 60],
      ]),
    ).toEqual([[60, 180]]);
    expect(
      freeIntervals(
        [
          [60, 120],
          [100, 200],
          [600, 700],
        ],
        0,
        650,
      ),
    ).toEqual([
      [0, 60],
      [200, 600],
    ]);
    expect(freeIntervals([], 480, 1320)).toEqual([[480, 1320]]);
  });

  test('an all-day date takes no time; a class over midnight is clamped to the day', () => {
    const allDay: TimetableEvent = { ...cls(18, [0, 0], [0, 0]), end: at(19, 0).toISOString(), allDay: true };
    const late: TimetableEvent = { ...cls(18, [23, 0], [23, 0]), end: at(19, 1).toISOString() };
    expect(busyIntervalsOfDay(at(18, 0), [allDay, late], [])).toEqual([[1380, 1440]]);
    expect(busyIntervalsOfDay(at(19, 0), [allDay, late], [])).toEqual([[0, 60]]);
  });
});

describe('study-block suggestions', () => {
  test.each([
    ['free from 13:00 gives an hour', [13, 0], ['a 2026-03-18 13:00-14:00']],
    ['free from 13:15 leaves 45 minutes, too short', [13, 15], []],
  ])('due today at 14:00, %s', (_, freeFrom, expected) => {
    const blocks = suggest({
      events: [cls(18, [8, 0], freeFrom as [number, number])],
      assessments: [task('a', at(18, 14))],
    });
    expect(slots(blocks)).toEqual(expected);
  });

  test('due in 40 minutes gets nothing', () => {
    const soon = new Date(now.getTime() + 40 * 60_000);
    expect(suggest({ assessments: [task('a', soon)] })).toEqual([]);
  });

  test('a class from 9 to 5: the one assessment takes 8 to 9, a second takes 17:00 to 18:30', () => {
    const events = [cls(18, [9, 0], [17, 0])];
    const a = task('a', at(25, 9), 40);
    const b = task('b', at(27, 9), 40);
    expect(slots(suggest({ events, assessments: [a], prefs: { days: 1 } }))).toEqual([
      'a 2026-03-18 08:00-09:00',
    ]);
    expect(slots(suggest({ events, assessments: [a, b], prefs: { days: 1 } }))).toEqual([
      'a 2026-03-18 08:00-09:00',
      'b 2026-03-18 17:00-18:30',
    ]);
  });

  test('three free hours from 09:00 give the first 09:00 to 10:30 and the second 11:00 to 12:00', () => {
    const events = [cls(18, [7, 0], [9, 0]), cls(18, [12, 0], [22, 0])];
    const blocks = suggest({
      events,
      assessments: [task('a', at(20, 9), 40), task('b', at(24, 9), 40)],
      prefs: { days: 1 },
    });
    expect(slots(blocks)).toEqual(['a 2026-03-18 09:00-10:30', 'b 2026-03-18 11:00-12:00']);
  });

  test('four heavy assessments: one block each a day, three a day, the fourth waits for a free place', () => {
    const four = ['a', 'b', 'c', 'd'].map((id, i) => task(id, at(30 + i, 9), 40));
    const blocks = suggest({ assessments: four });
    const day1 = blocks.filter((b) => b.date === '2026-03-18');
    expect(day1.map((b) => b.assessmentId)).toEqual(['a', 'b', 'c']);
    // The three most urgent hold the three places until each has its four blocks.
    expect(blocks.find((b) => b.assessmentId === 'd')?.date).toBe('2026-03-22');
    for (const date of new Set(blocks.map((b) => b.date))) {
      const ids = blocks.filter((b) => b.date === date).map((b) => b.assessmentId);
      expect(new Set(ids).size).toBe(ids.length);
      expect(ids.length).toBeLessThanOrEqual(3);
    }
  });

  test('a week that began two days ago is planned from today for its remaining five days', () => {
    const four = ['a', 'b', 'c', 'd'].map((id, i) => task(id, at(30 + i, 9), 40));
    const blocks = suggest({ from: at(16, 0), assessments: four });
    expect([...new Set(blocks.map((b) => b.date))]).toEqual([
      '2026-03-18',
      '2026-03-19',
      '2026-03-20',
      '2026-03-21',
      '2026-03-22',
    ]);
  });

  // The weights earn 4 and 2 blocks; nothing keeps the lighter one from the day's second slot.
  test('weights 40 and 10, both due in ten days: the heavier leads each day, the lighter gets its two', () => {
    const blocks = suggest({ assessments: [task('heavy', at(28, 9), 40), task('light', at(28, 9), 10)] });
    expect(slots(blocks)).toEqual([
      'heavy 2026-03-18 08:00-09:30',
      'light 2026-03-18 10:00-11:30',
      'heavy 2026-03-19 08:00-09:30',
      'light 2026-03-19 10:00-11:30',
      'heavy 2026-03-20 08:00-09:30',
      'heavy 2026-03-21 08:00-09:30',
    ]);
  });

  test('titles, reasons and ids', () => {
    const [quiz, essay] = suggest({
      now: at(18, 10),
      assessments: [
        task('q', at(19, 17), 10, { name: 'Quiz 2', kind: 'quiz' }),
        task('e', at(24, 17), null, { name: 'Essay' }),
      ],
      prefs: { days: 1 },
    });
    expect(quiz).toMatchObject({
      id: 'MERQ3243-2026-03-18-1000',
      title: 'Revise Quiz 2',
      why: 'Due tomorrow, worth 10%',
      kind: 'review',
      week: 4,
    });
    expect(essay).toMatchObject({ title: 'Prep Essay', why: 'Due in 6 days', kind: 'notes' });
  });

  test('kept blocks are busy, and done or past work gets nothing', () => {
    const kept = [{ unit: 'MERQ3243', block: { id: 'k', date: '2026-03-18', start: '08:00', end: '21:00' } }];
    const blocks = suggest({
      kept,
      assessments: [
        task('a', at(25, 9), 20),
        task('done', at(25, 9), 50, { status: 'submitted' }),
        task('past', at(17, 9), 50),
      ],
      prefs: { days: 1 },
    });
    expect(slots(blocks)).toEqual(['a 2026-03-18 21:00-22:00']);
  });

  // Two deadlines due and a week with one class: the week must not come back empty.
  test('two deadlines due and an almost empty week give blocks on several days', () => {
    const blocks = suggest({
      now: at(18, 16, 40),
      from: at(16, 0),
      events: [cls(19, [10, 0], [12, 0])],
      assessments: [task('report', at(20, 23, 59), 30), task('quiz', at(23, 9), 10)],
    });
    expect(blocks.length).toBeGreaterThanOrEqual(5);
    expect(new Set(blocks.map((b) => b.assessmentId))).toEqual(new Set(['report', 'quiz']));
    expect(blocks[0]).toMatchObject({ date: '2026-03-18', start: '16:45' });
  });

  test('a window shorter than a block, or no blocks a day, suggests nothing', () => {
    const assessments = [task('a', at(25, 9))];
    expect(suggest({ assessments, prefs: { earliest: '08:00', latest: '08:40' } })).toEqual([]);
    expect(suggest({ assessments, prefs: { perDay: 0 } })).toEqual([]);
  });
});
