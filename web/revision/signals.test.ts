import { describe, expect, test } from 'vitest';
import { assessmentGroup, sessionKey, studyFocus, unwrittenWeeks, upcomingAssessments } from './signals';

const now = new Date(2026, 2, 18, 10);
const inHours = (h: number) => new Date(now.getTime() + h * 3_600_000).toISOString();
const a = (id: string, hours: number | null, over: object = {}) => ({
  id,
  unit: 'MERQ3243',
  name: id,
  due: hours === null ? null : inHours(hours),
  status: 'todo',
  ...over,
});

describe('revision signals', () => {
  test('weeks to write up: every unit of every week so far, the latest week’s first unit next', () => {
    const sessions: Record<string, { notes: string }> = {};
    for (const w of [1, 2, 3, 4]) sessions[sessionKey('MERQ3243', 'lecture', w)] = { notes: 'written' };
    sessions[sessionKey('BIOL1010', 'lecture', 2)] = { notes: '' };
    // The sessions area's check, over its store.
    const hasWork = (unit: string, stream: 'lecture' | 'tutorial', week: number) =>
      !!sessions[sessionKey(unit, stream, week)]?.notes;
    expect(unwrittenWeeks(hasWork, ['MERQ3243', 'BIOL1010'], 5)).toEqual({
      count: 6,
      next: { unit: 'MERQ3243', week: 5 },
    });
    expect(unwrittenWeeks(hasWork, ['MERQ3243'], null)).toEqual({ count: 0, next: null });
    expect(unwrittenWeeks(hasWork, ['MERQ3243'], 4)).toEqual({ count: 0, next: null });
    // Without the sessions area nothing is written yet.
    expect(unwrittenWeeks(undefined, ['MERQ3243'], 2)).toEqual({
      count: 2,
      next: { unit: 'MERQ3243', week: 2 },
    });
  });

  test('coming assessments: open, dated, of the units asked, within two weeks; overdue counts', () => {
    const list = [
      a('late', -72),
      a('soon', 30),
      a('far', 24 * 20),
      a('done', 10, { status: 'submitted' }),
      a('undated', null),
      a('other', 5, { unit: 'BIOL1010' }),
      a('exam', 40, { kind: 'exam' }),
    ];
    const all = upcomingAssessments(list, now, ['MERQ3243']);
    expect(all.count).toBe(3);
    expect(all.next?.id).toBe('late');
    expect(all.hours).toBeCloseTo(-72);
    expect(upcomingAssessments(list, now, null, 'exams').next?.id).toBe('exam');
    expect(upcomingAssessments(list, now, null, 'assignments').count).toBe(3);
    expect(upcomingAssessments([], now)).toEqual({ count: 0, next: null, hours: null });
  });

  test('the group of an assessment', () => {
    expect(assessmentGroup({ name: 'Final exam' })).toBe('exams');
    expect(assessmentGroup({ name: 'Essay' })).toBe('assignments');
    expect(assessmentGroup(null)).toBe('assignments');
  });

  const none = { assignmentHours: null, examHours: null, cardsDue: 0, toWriteUp: 0, assignmentsSoon: 0 };
  test.each([
    ['an overdue assignment', { assignmentHours: -72, assignmentsSoon: 1 }, 'assignments'],
    ['an exam in 40 hours, no assignment within 48', { examHours: 40, assignmentHours: 60 }, 'exams'],
    ['an exam in 30 hours and an assignment in 60', { examHours: 30, assignmentHours: 60 }, 'exams'],
    ['cards due', { cardsDue: 2 }, 'exams'],
    ['two weeks to write up, nothing else', { toWriteUp: 2 }, 'notes'],
    ['an assignment within two weeks', { assignmentHours: 200, assignmentsSoon: 1 }, 'assignments'],
    ['nothing', {}, 'notes'],
  ])('%s: %s', (_, over, focus) => {
    expect(studyFocus({ ...none, ...over })).toBe(focus);
  });
});
