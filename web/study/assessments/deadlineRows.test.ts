import { describe, expect, it } from 'vitest';
import type { ExamSitting } from '../../shell/contracts/exams';
import type { Assessment } from './assessments';
import { buildRows, rowDueText } from './deadlineRows';
import { fakeAssessment as a } from '../testing/fakeAssessment';

const now = new Date(2026, 2, 4, 9, 0); // Wed 4 Mar 2026, 09:00
const at = (d: number, h = 12, m = 0) => new Date(2026, 2, d, h, m).toISOString();

describe('building rows', () => {
  const sittings: Record<string, ExamSitting> = {
    MERQ3243: { name: '  FINAL   exam ', when: at(20, 9), venue: 'Hall 4', source: 'timetable' },
    ABCD1000: { name: 'Final exam', when: at(21, 9), source: 'timetable' },
    ZZZZ9999: { name: null, when: null, venue: 'Hall 1', source: 'timetable' },
    WXYZ2000: { when: at(22), source: 'canvas' },
  };
  const rows = buildRows(
    [
      a({ id: 'mid', name: 'Midsemester exam', kind: 'exam' }),
      a({ id: 'fin', name: 'Final Exam', kind: 'exam' }),
      a({ id: 'own', name: 'Oral exam', kind: 'exam', manual: true, note: 'Room 2' }),
    ],
    ['MERQ3243', 'ABCD1000', 'ZZZZ9999', 'WXYZ2000'],
    (u) => sittings[u] ?? null,
  );
  const byId = (id: string) => rows.find((r) => r.id === id)!;

  it('attaches a sitting by name regardless of case and spacing, and dates the row', () => {
    expect(byId('fin').exam?.venue).toBe('Hall 4');
    expect(byId('fin').datedBySitting).toBe(true);
    expect(byId('fin').due?.toISOString()).toBe(at(20, 9));
    expect(byId('mid').exam).toBeUndefined();
  });

  it('gives a manual exam its own exam details', () => {
    expect(byId('own')).toMatchObject({ source: 'manual', exam: { venue: 'Room 2', source: 'manual' } });
  });

  it('lists a timed sitting with no exam row as a row of its own, but not an untimed one', () => {
    expect(byId('exam:ABCD1000')).toMatchObject({ source: 'exam', kind: 'exam', open: true });
    expect(byId('exam:ABCD1000').assessment).toMatchObject({ name: 'Final exam', weight: null, ai: 'no' });
    expect(rows.find((r) => r.id === 'exam:ZZZZ9999')).toBeUndefined();
    expect(rows.find((r) => r.id === 'exam:WXYZ2000')).toBeUndefined();
  });
});

describe('due texts', () => {
  const one = (over: Partial<Assessment>) => buildRows([a({ id: 'x', ...over })], [])[0];
  it.each([
    [{ due: at(4, 23, 59) }, 'Wed, in 15 h'],
    [{ due: at(4, 7) }, 'overdue by 2 h'],
    [{ due: at(20) }, 'Fri 20 Mar'],
    [{ due: at(2), status: 'submitted' as const }, 'Mon 2 Mar'],
    [{ due: new Date(2027, 0, 5).toISOString() }, 'Tue 5 Jan 2027'],
    [{}, 'No due date'],
    [{ kind: 'exam' as const }, 'Date not out yet'],
  ])('%o reads %s', (over, text) => {
    expect(rowDueText(one(over), now).text).toBe(text);
  });
});
