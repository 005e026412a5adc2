import { afterEach, describe, expect, it } from 'vitest';
import { termsInForce } from '../study/terms/terms';
import { addDays } from '../study/terms/dates';
import {
  canvasFilesStateText,
  isAutoStartState,
  lastStudyKey,
  modeStatusLine,
  nextOfKind,
  openAssessments,
  readLastStudied,
  saveLastStudied,
  studyAddress,
  syncedWhen,
  unitStudyFacts,
  weekCardMeta,
  type BoardFacts,
  type SessionStore,
} from './study';

const ev = (uid: string, h: number, title: string, day = 4) => ({
  uid,
  start: new Date(2026, 2, day, h).toISOString(),
  end: new Date(2026, 2, day, h + 1).toISOString(),
  title,
  unit: 'MERQ3243',
});

describe('the address of the Study page', () => {
  const term = termsInForce()[0]!;
  const today = addDays(term.start, 14);
  it.each([
    ['merq3243', 'week=4&mode=exam', { unit: 'MERQ3243', week: 4, mode: 'exam' }],
    ['MERQ3243', 'week=14', { unit: 'MERQ3243', week: 3, mode: null }],
    ['MERQ3243', 'week=2.5&mode=quiz', { unit: 'MERQ3243', week: 3, mode: null }],
    ['12345', 'mode=talk', { unit: '12345', week: 3, mode: 'talk' }],
    ['MERQ324', '', { unit: null, week: 3, mode: null }],
  ])('/study/%s?%s', (code, query, out) => {
    expect(studyAddress(code, new URLSearchParams(query), today)).toEqual(out);
  });

  it('after the teaching weeks the page opens on the last week', () => {
    expect(studyAddress('MERQ3243', new URLSearchParams(), term.examStart).week).toBe(term.weeks);
  });

  it.each([
    [{ autoStart: { unit: 'MERQ3243', stream: 'tutorial', from: '/units' } }, true],
    [{ autoStart: { unit: 'MERQ3243', stream: 'seminar', from: '/units' } }, false],
    [{ autoStart: { unit: 'MERQ3243', stream: 'lecture' } }, false],
    [{ other: 1 }, false],
    [null, false],
  ])('navigation state %j carries an automatic start: %s', (state, yes) => {
    expect(isAutoStartState(state)).toBe(yes);
  });
});

describe('the unit last studied', () => {
  afterEach(() => localStorage.clear());
  it('reads back in capitals, and anything else as none', () => {
    expect(readLastStudied()).toBeNull();
    saveLastStudied('merq3243');
    expect(readLastStudied()).toBe('MERQ3243');
    localStorage.setItem(lastStudyKey, 'not a unit');
    expect(readLastStudied()).toBeNull();
  });
});

describe('the board', () => {
  const now = new Date(2026, 2, 4, 12);
  const at = (days: number) => new Date(now.getTime() + days * 86_400_000).toISOString();
  const assessments = [
    { id: 'e2', unit: 'MERQ3243', name: 'Final', due: at(30), status: 'todo', kind: 'exam', weight: 50 },
    { id: 'e1', unit: 'MERQ3243', name: 'Midterm', due: at(3), status: 'todo', kind: 'exam', weight: 20 },
    {
      id: 'e0',
      unit: 'MERQ3243',
      name: 'Quiz exam',
      due: at(1),
      status: 'submitted',
      kind: 'exam',
      weight: 5,
    },
    { id: 'a1', unit: 'MERQ3243', name: 'Essay', due: null, status: 'doing', kind: 'assignment', weight: 30 },
    {
      id: 'a2',
      unit: 'MERQ3243',
      name: 'Report',
      due: at(9),
      status: 'doing',
      kind: 'assignment',
      weight: 10,
    },
    {
      id: 'm1',
      unit: 'MERQ3243',
      name: 'Lab',
      due: at(-2),
      status: 'marked',
      kind: 'assignment',
      weight: 10,
    },
    { id: 'x1', unit: 'ZOOL1001', name: 'Other', due: at(2), status: 'todo', kind: 'assignment', weight: 10 },
  ];

  it('takes the earliest exam and assignment still to do, and lists open work by due date', () => {
    expect(nextOfKind(assessments, 'MERQ3243', 'exam')?.id).toBe('e1');
    expect(nextOfKind(assessments, 'MERQ3243', 'assignment')?.id).toBe('a2');
    expect(openAssessments(assessments, 'MERQ3243').map((a) => a.id)).toEqual(['e1', 'a2', 'e2', 'a1']);
  });

  const facts = (over: Partial<BoardFacts> = {}): BoardFacts => ({
    week: 4,
    code: 'MERQ3243',
    canvas: { state: 'ready', count: 2 },
    store: { has: (_u, s, w) => s === 'lecture' && w === 4 },
    exam: assessments[1]!,
    assignment: null,
    cardsDue: 1,
    now,
    ...over,
  });
  it.each([
    ['lecture', facts(), 'Week 4 · 2 files · notes started'],
    ['tutorial', facts({ canvas: { state: 'error', count: 0 } }), 'Week 4'],
    ['exam', facts(), 'Midterm · in 3 days'],
    ['exam', facts({ exam: null }), 'No exam on your list'],
    ['flashcards', facts(), '1 card due'],
    ['flashcards', facts({ cardsDue: 12 }), '12 cards due'],
    ['flashcards', facts({ cardsDue: 0 }), 'Nothing due today'],
    ['assignment', facts(), 'Nothing open with a due date'],
    ['assignment', facts({ assignment: assessments[4]! }), 'Report · in 9 days'],
    ['talk', facts(), 'Out loud, with Vessa'],
    ['memorise', facts(), 'Scripts, speeches, word for word'],
  ] as const)('%s reads "%s"', (mode, f, text) => {
    expect(modeStatusLine(mode, f)).toBe(text);
  });

  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5 min ago'],
    [3 * 3_600_000, '3 h ago'],
    [30 * 3_600_000, 'yesterday'],
    [4 * 86_400_000, '4 days ago'],
  ])('synced %i ms ago reads %s', (ago, text) => {
    expect(syncedWhen(new Date(now.getTime() - ago), now)).toBe(text);
  });

  it.each([
    [0, 'loading', 'Checking Canvas'],
    [0, 'error', 'Canvas files could not be read'],
    [0, 'off', 'Canvas is not connected'],
    [1, 'ready', '1 file from Canvas'],
    [3, 'ready', '3 files from Canvas'],
    [0, 'ready', 'No files from Canvas yet'],
  ] as const)('%i files %s', (n, state, text) => {
    expect(canvasFilesStateText(n, state)).toBe(text);
  });
});

describe('facts of a unit week', () => {
  const store = (keys: string[]): SessionStore => ({
    has: (u, s, w) => keys.includes(`${u}|${s}|${w}`),
  });
  const now = new Date(2026, 2, 4, 13);
  const events = [
    ev('past', 9, 'MERQ3243 Lecture'),
    ev('tute', 15, 'MERQ3243 Tutorial', 5),
    { ...ev('other', 14, 'Lecture'), unit: 'ZOOL1001' },
  ];

  it.each([
    ['on now, this unit', { unit: 'MERQ3243', stream: 'lecture' as const }, events, 'Lecture on now'],
    ['on now, another unit', { unit: 'ZOOL1001', stream: 'lecture' as const }, events, 'Tutorial Thu 3pm'],
    ['nothing ahead', null, [ev('past', 9, 'MERQ3243 Lecture')], 'No class coming up'],
  ])('next: %s', (_what, onNow, evs, text) => {
    expect(unitStudyFacts({ code: 'MERQ3243', now, events: evs, store: store([]), onNow }).next).toBe(text);
  });

  it.each([
    [2, ['MERQ3243|tutorial|2'], 'Week 2 notes started'],
    [2, ['MERQ3243|lecture|3'], 'Week 2: no notes yet'],
    [null, ['MERQ3243|lecture|1'], '1 week with notes'],
    [null, ['MERQ3243|lecture|1', 'MERQ3243|tutorial|1', 'MERQ3243|tutorial|4'], '2 weeks with notes'],
    [null, [], 'No notes yet'],
  ])('notes in week %s with %j: %s', (week, keys, text) => {
    expect(unitStudyFacts({ code: 'MERQ3243', now, events, store: store(keys), week }).notes).toBe(text);
  });

  it.each([
    ['ready', 3, 'lecture', ['MERQ3243|lecture|4'], 'Week 4 · 3 files · notes started'],
    ['ready', 0, 'tutorial', ['MERQ3243|tutorial|4'], 'Week 4 · nothing on Canvas yet · work started'],
    ['ready', 1, 'lecture', ['MERQ3243|tutorial|4'], 'Week 4 · 1 file'],
    ['loading', 5, 'lecture', [], 'Week 4'],
  ] as const)('card meta with files %s (%i), %s', (state, count, stream, keys, text) => {
    expect(
      weekCardMeta({ week: 4, stream, canvas: { state, count }, store: store([...keys]), code: 'MERQ3243' }),
    ).toBe(text);
  });
});
