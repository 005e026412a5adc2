import { describe, expect, it } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { buildRows, shownStatus, type DeadlineRow } from '../study/assessments/deadlineRows';
import {
  boardMove,
  dueInNext7,
  dueThisWeek,
  extraFilterCount,
  keyboardMoveTarget,
  matches,
  nextDue,
  sortRows,
  startFilters,
  summaryLine,
} from './rows';
import { fakeAssessment as a } from './testing/fakeStudyData';

const now = new Date(2026, 2, 4, 9, 0); // Wed 4 Mar 2026, 09:00
const at = (d: number, h = 12, m = 0) => new Date(2026, 2, d, h, m).toISOString();
const noLock = () => null;

describe('order and filters', () => {
  const rows = buildRows(
    [
      a({ id: 'late', due: at(20) }),
      a({ id: 'none' }),
      a({ id: 'heavy', due: at(6), weight: 40 }),
      a({ id: 'light', due: at(6), weight: 5 }),
      a({ id: 'done', due: at(2), status: 'submitted' }),
      a({ id: 'marked', due: at(1), status: 'marked', mark: 80 }),
    ],
    [],
  );
  it('sorts by due, weight first on ties, undated last; done views latest first', () => {
    expect(sortRows(rows).map((r) => r.id)).toEqual(['marked', 'done', 'heavy', 'light', 'late', 'none']);
    expect(sortRows(rows, 'done').map((r) => r.id)).toEqual([
      'late',
      'heavy',
      'light',
      'done',
      'marked',
      'none',
    ]);
  });

  it.each([
    [{}, ['late', 'none', 'heavy', 'light']],
    [{ status: 'done' as const }, ['done', 'marked']],
    [{ status: 'marked' as const }, ['marked']],
    [{ next7: true }, ['heavy', 'light']],
    [{ query: ' HEA ' }, ['heavy']],
    [{ kinds: ['exam' as const] }, []],
  ])('filter %o', (f, ids) => {
    expect(rows.filter((r) => matches(r, { ...startFilters, ...f }, now)).map((r) => r.id)).toEqual(ids);
  });

  it('counts extra filters', () => {
    expect(extraFilterCount(startFilters, 'list')).toBe(0);
    expect(extraFilterCount({ ...startFilters, kinds: ['exam'] }, 'list')).toBe(0);
    expect(extraFilterCount({ ...startFilters, kinds: ['quiz', 'exam'], status: 'all' }, 'list')).toBe(2);
    expect(extraFilterCount({ ...startFilters, status: 'all' }, 'board')).toBe(0);
  });

  it('writes the summary line', () => {
    expect(summaryLine(rows, 4, startFilters, now)).toBe('4 left this semester · 2 in the next 7 days');
    expect(summaryLine(rows, 1, { ...startFilters, query: 'x' }, now)).toBe('1 of 6 · 2 in the next 7 days');
    expect(summaryLine([], 0, startFilters, now)).toBe('');
    expect(
      summaryLine(
        rows.filter((r) => !r.open),
        0,
        startFilters,
        now,
      ),
    ).toBe('Nothing left this semester');
  });

  it('finds the next due and the week for the badge', () => {
    expect(nextDue(rows, now)?.id).toBe('heavy');
    expect(dueThisWeek(rows, now).map((r) => r.id)).toEqual(['heavy', 'light']);
  });
});

describe('due texts', () => {
  const one = (over: Partial<Assessment>) => buildRows([a({ id: 'x', ...over })], [])[0];
  it.each([
    ['yesterday at 23:59', at(3, 23, 59), false],
    ['today at midnight', at(4, 0, 0), true],
    ['in seven days at 23:59', at(11, 23, 59), true],
    ['in eight days at midnight', at(12, 0, 0), false],
  ])('counts one due %s among the next 7 days: %s', (_, due, counted) => {
    expect(dueInNext7(one({ due }), now)).toBe(counted);
    expect(dueInNext7(one({ due }), new Date(2026, 2, 4, 23, 59))).toBe(counted);
    expect(dueInNext7(one({ due, status: 'submitted' }), now)).toBe(false);
  });

  it('counts a 23:59 deadline seen at 09:00 among those due in 48 h', () => {
    expect(summaryLine([one({ due: at(4, 23, 59) })], 1, startFilters, now)).toContain('1 due in 48 h');
  });
});

describe('the board', () => {
  const rows = buildRows(
    [
      a({ id: 'quiz', name: 'Quiz 1', kind: 'quiz' }),
      a({ id: 'exam', kind: 'exam', due: at(5) }),
      a({ id: 'sat', kind: 'exam', due: at(1) }),
      a({ id: 'locked', status: 'submitted' }),
    ],
    ['ABCD1000'],
    () => ({ name: 'Final', when: at(1), source: 'timetable' }),
  );
  const row = (id: string) => rows.find((r) => r.id === id) as DeadlineRow;
  const lock = (id: string) => (id === 'locked' ? 'Canvas has it as submitted, so it stays there.' : null);

  it.each([
    ['quiz', 'todo', null],
    ['locked', 'todo', 'Canvas has it as submitted, so it stays there.'],
    ['exam:ABCD1000', 'marked', 'It comes from the exam timetable, so there is no status to change.'],
    ['exam', 'doing', 'An exam is sat, not started or submitted.'],
    ['sat', 'todo', 'It has been sat, so it can only be marked.'],
  ] as const)('refuses %s to %s', (id, target, reason) => {
    expect(boardMove(row(id), target, now, lock)).toEqual({ ok: false, reason });
  });

  it('shows a sat open exam as submitted and lets it be marked', () => {
    expect(shownStatus(row('sat'), now)).toBe('submitted');
    expect(boardMove(row('sat'), 'marked', now, noLock)).toEqual({ ok: true });
  });

  it('moves with Alt and an arrow, skipping refused columns', () => {
    expect(keyboardMoveTarget(row('quiz'), 1, now, noLock).target).toBe('doing');
    expect(keyboardMoveTarget(row('exam'), 1, now, noLock)).toEqual({
      target: null,
      reason: 'An exam is sat, not started or submitted.',
    });
    expect(keyboardMoveTarget(row('exam:ABCD1000'), 1, now, noLock).reason).toBe(
      'It comes from the exam timetable, so there is no status to change.',
    );
  });
});
