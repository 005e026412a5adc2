import { beforeEach, describe, expect, test } from 'vitest';
import type { TimetableEvent } from '../study/timetable/ics';
import {
  clearExamEntry,
  examCountdown,
  examEntriesKey,
  examSchedule,
  examSummary,
  examWhenText,
  readExamEntries,
  saveExamEntry,
  unitExamDetailsKey,
  type ExamAssessment,
} from './examSchedule';

beforeEach(() => localStorage.clear());

// Wednesday of teaching week 4 of the first semester of 2026 (exams from Tuesday 9 June).
const now = new Date(2026, 2, 18, 10);

const exam = (over: Partial<ExamAssessment> = {}): ExamAssessment => ({
  id: 'x1',
  unit: 'MERQ3243',
  name: 'Final exam',
  due: null,
  status: 'todo',
  weight: 50,
  kind: 'exam',
  ...over,
});

const sitting = (start: Date, title = 'Final Examination', where = 'Hall 4'): TimetableEvent => ({
  uid: 'e1',
  start: start.toISOString(),
  end: new Date(start.getTime() + 2 * 3_600_000).toISOString(),
  title,
  unit: 'MERQ3243',
  where,
});

const one = (a: ExamAssessment, events: TimetableEvent[] | null = null, today = now) =>
  examSchedule({ assessments: [a], events, today });

describe('the exam schedule', () => {
  test('the timetable dates an undated exam and gives its venue when it is the unit’s only undated one', () => {
    const [e] = one(exam(), [sitting(new Date(2026, 5, 12, 13))]);
    expect(e).toMatchObject({ source: 'timetable', dated: true, venue: 'Hall 4', viaUnit: false });
    expect(new Date(e.at!)).toEqual(new Date(2026, 5, 12, 13));
  });

  test.each([
    [
      'another day keeps the platform’s date and no venue',
      new Date(2026, 5, 11, 9),
      'canvas',
      new Date(2026, 5, 11, 9),
      '',
    ],
    [
      'the same day takes the timetable’s time and venue',
      new Date(2026, 5, 12, 0),
      'timetable',
      new Date(2026, 5, 12, 13),
      'Hall 4',
    ],
  ])('a platform due date on %s', (_, due, source, at, venue) => {
    const [e] = one(exam({ due: due.toISOString() }), [sitting(new Date(2026, 5, 12, 13))]);
    expect(e.source).toBe(source);
    expect(new Date(e.at!)).toEqual(at);
    expect(e.venue).toBe(venue);
  });

  test('two undated exams of a unit leave its stored record alone and fall back to the exam period', () => {
    localStorage.setItem(
      unitExamDetailsKey,
      JSON.stringify({ MERQ3243: { when: '2026-06-15T09:00', venue: 'Hall 1' } }),
    );
    const list = examSchedule({
      assessments: [exam(), exam({ id: 'x2', name: 'Practical exam' })],
      events: null,
      today: now,
    });
    expect(list.map((e) => [e.source, e.dated, e.venue])).toEqual([
      ['none', false, ''],
      ['none', false, ''],
    ]);
    expect(new Date(list[0].at!)).toEqual(new Date(2026, 5, 9, 9));
    // Alone, the exam takes the student's older record.
    const [only] = one(exam());
    expect(only).toMatchObject({ source: 'manual', dated: true, venue: 'Hall 1', viaUnit: true });
  });

  test('without any date: planned to the first exam morning while it is ahead, then not at all', () => {
    const [e] = one(exam());
    expect(examWhenText(e, now)).toBe('Date not out yet · planned to Tue 9 Jun');
    const after = new Date(2026, 5, 9, 10);
    const [late] = one(exam(), null, after);
    expect(late.at).toBeNull();
    expect(examWhenText(late, after)).toBe('Date not out yet');
  });

  test('a typed date wins, a typed date in the past drops the exam, and sat or marked exams are gone', () => {
    saveExamEntry('x1', { when: '2026-06-16T14:30', venue: ' Great Hall ', seat: '', conditions: '' });
    const [e] = one(exam({ due: new Date(2026, 5, 11, 9).toISOString() }));
    expect(e).toMatchObject({ source: 'manual', venue: 'Great Hall' });
    expect(examWhenText(e, now)).toBe('Tue 16 Jun, 14:30 · in 13 weeks');
    saveExamEntry('x1', { when: '2026-03-01T09:00' });
    expect(one(exam())).toEqual([]);
    expect(one(exam({ status: 'submitted', due: new Date(2026, 5, 11).toISOString() }))).toEqual([]);
  });

  test('saving only blanks removes the entry; clearing a unit-level exam removes the unit’s record too', () => {
    saveExamEntry('x1', { when: '2026-06-16T14:30' });
    saveExamEntry('x1', { when: '', venue: '  ', seat: ' ', conditions: '' });
    expect(readExamEntries()).toEqual({});
    localStorage.setItem(examEntriesKey, '[1,2]');
    expect(readExamEntries()).toEqual({});

    localStorage.setItem(
      unitExamDetailsKey,
      JSON.stringify({ MERQ3243: { venue: 'Hall 1' }, BIOL1010: { seat: '4' } }),
    );
    saveExamEntry('x1', { seat: 'D14' });
    const [e] = one(exam());
    expect(e.viaUnit).toBe(true);
    clearExamEntry(e);
    expect(readExamEntries()).toEqual({});
    expect(JSON.parse(localStorage.getItem(unitExamDetailsKey)!)).toEqual({ BIOL1010: { seat: '4' } });
  });

  test('order by time, undated last, then unit', () => {
    const list = examSchedule({
      assessments: [
        exam({ id: 'b', unit: 'ZOOL2000', due: new Date(2026, 5, 10, 9).toISOString() }),
        exam({ id: 'a', unit: 'BIOL1010', due: new Date(2026, 5, 10, 9).toISOString() }),
        exam({ id: 'c', unit: 'ANAT1000', due: new Date(2026, 5, 9, 9).toISOString() }),
      ],
      events: null,
      today: now,
    });
    expect(list.map((e) => e.assessment.id)).toEqual(['c', 'a', 'b']);
  });

  test('the weeks an exam covers', () => {
    const week7 = examSummary(one(exam({ due: new Date(2026, 3, 15, 9).toISOString() }))[0])!;
    expect(week7.weeks).toEqual([1, 2, 3, 4, 5, 6, 7]);
    const inExams = examSummary(one(exam({ due: new Date(2026, 5, 12, 9).toISOString() }))[0])!;
    expect(inExams.weeks).toHaveLength(13);
    expect(examSummary({ ...one(exam())[0], at: null })).toBeNull();
  });
});

describe('the countdown', () => {
  test.each([
    [30 * 60, 'in 30 min', false],
    [20, 'in 1 min', false],
    [47 * 3600, 'in 47 h', false],
    [49 * 3600, 'in 2 days', false],
    [-3 * 3600, '3 h ago', true],
    [-50 * 3600, '2 days ago', true],
  ])('%s seconds from now reads %s', (seconds, text, past) => {
    const at = new Date(now.getTime() + seconds * 1000);
    expect(examCountdown(now, at)).toMatchObject({ text, past });
  });

  test('no valid date, no countdown', () => {
    expect(examCountdown(now, 'not a date')).toBeNull();
    expect(examCountdown(now, null)).toBeNull();
  });
});
