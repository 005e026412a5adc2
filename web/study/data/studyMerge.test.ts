import { describe, expect, test } from 'vitest';
import {
  assessmentKind,
  crossListQuestions,
  emptyNotMine,
  isNotMine,
  mentionedCodes,
  patchOverride,
  statusLockText,
  unitMarkStanding,
  type ManualRecord,
  type NotMine,
} from '../assessments/assessments';
import type { CanvasAssessment } from '../../platform/canvasSync';
import { mergeStudyData, type MergeInput, type Unit } from './studyMerge';

const unit = (code: string, score: number | null = 70): Unit => ({
  code,
  name: code,
  score,
  courseId: '1',
  campus: '',
  captured: 0,
  cards: 0,
});
const platform = (id: string, extra: Partial<CanvasAssessment> = {}): CanvasAssessment => ({
  id,
  unit: 'COMP1000',
  name: `Task ${id}`,
  due: '2026-05-01T13:59:00.000Z',
  weight: 25,
  group: 'Assignments',
  status: 'todo',
  mark: null,
  url: '',
  ...extra,
});

const merge = (input: Partial<MergeInput>) =>
  mergeStudyData({
    units: [unit('COMP1000')],
    platform: [],
    manual: [],
    overrides: {},
    statuses: {},
    notMine: emptyNotMine(),
    past: [],
    ...input,
  });

describe('overrides', () => {
  test('a mark typed to the value the platform has records no edit but still marks it', () => {
    const [a] = merge({
      platform: [platform('1:1', { mark: 80, status: 'marked' })],
      overrides: { '1:1': { mark: 80 } },
    }).assessments;
    expect(a.status).toBe('marked');
    expect(a.edited).toBeUndefined();
    const [b] = merge({
      platform: [platform('1:1')],
      overrides: { '1:1': { mark: 72, weight: 30 } },
    }).assessments;
    expect(b).toMatchObject({
      status: 'marked',
      mark: 72,
      weight: 30,
      edited: { mark: { canvas: null }, weight: { canvas: 25 } },
    });
  });

  test('a due date override removes the due text, and the same instant in another form is no edit', () => {
    const [a] = merge({
      platform: [platform('1:1', { due: null, dueText: 'No due date' })],
      overrides: { '1:1': { due: '2026-06-01T00:00:00Z' } },
    }).assessments;
    expect(a.dueText).toBeUndefined();
    expect(a.edited).toEqual({ due: { canvas: null } });
    const [b] = merge({
      platform: [platform('1:1')],
      overrides: { '1:1': { due: '2026-05-01T23:59:00+10:00' } },
    }).assessments;
    expect(b.edited).toBeUndefined();
  });

  test('the platform kind recorded is the derived one, flags false when absent', () => {
    const [a] = merge({
      platform: [platform('1:1', { name: 'Weekly quiz 3' })],
      overrides: { '1:1': { kind: 'exam', final: true, hurdle: false } },
    }).assessments;
    expect(a.edited).toEqual({ kind: { canvas: 'quiz' }, final: { canvas: false } });
  });

  test('patches: null removes one field, the last removal removes the override, invalid values are ignored', () => {
    expect(patchOverride({ weight: 30, mark: 50 }, { weight: null })).toEqual({ mark: 50 });
    expect(patchOverride({ weight: 30 }, { weight: null })).toBeNull();
    expect(
      patchOverride({ weight: 30 }, { weight: 130, name: '  ', kind: 'essay' as never, mark: 90 }),
    ).toEqual({ weight: 30, mark: 90 });
    expect(patchOverride(null, { name: '  Final exam ' })).toEqual({ name: 'Final exam' });
  });
});

describe('statuses', () => {
  test('a stored status applies only while the record is todo', () => {
    const { assessments } = merge({
      platform: [platform('1:1', { status: 'marked', mark: 90 }), platform('1:2')],
      statuses: { '1:1': 'doing', '1:2': 'doing' },
    });
    expect(assessments.map((a) => a.status)).toEqual(['marked', 'doing']);
  });

  test('clearing a typed mark brings back the stored status', () => {
    const input = { platform: [platform('1:1')], statuses: { '1:1': 'doing' as const } };
    expect(merge({ ...input, overrides: { '1:1': { mark: 60 } } }).assessments[0].status).toBe('marked');
    expect(merge({ ...input, overrides: {} }).assessments[0].status).toBe('doing');
  });

  test.each([
    ['todo', { mark: 50 }, 'It has a mark you typed. Clear the mark to move it.'],
    ['marked', null, 'Canvas has marked it, so it stays in Marked.'],
    ['submitted', {}, 'Canvas has it as submitted, so it stays there.'],
    ['todo', { weight: 10 }, null],
  ] as const)('a %s assessment with override %j is locked with %j', (status, override, text) => {
    expect(statusLockText(status, override)).toBe(text);
  });
});

describe('units', () => {
  const manual: ManualRecord[] = [
    { id: 'manual:b', unit: 'ZOOL2000', name: 'Field report', weight: 40, due: null },
    {
      id: 'manual:a',
      unit: 'ARTS1000',
      name: 'Essay',
      weight: 50,
      due: '2026-05-01T00:00:00Z',
      kind: 'assignment',
    },
  ];

  test('a unit named only by manual assessments is listed after the synced ones, by code, with a null score', () => {
    const { units, assessments } = merge({ manual });
    expect(units.map((u) => [u.code, u.name, u.score])).toEqual([
      ['COMP1000', 'COMP1000', 70],
      ['ARTS1000', 'ARTS1000', null],
      ['ZOOL2000', 'ZOOL2000', null],
    ]);
    expect(assessments[0]).toMatchObject({
      id: 'manual:b',
      manual: true,
      ai: 'na',
      status: 'todo',
      mark: null,
      dueText: 'No due date',
    });
  });

  test('edited weights or marks put the average so far in place of the platform score', () => {
    const { units } = merge({
      platform: [platform('1:1', { mark: 80, status: 'marked' }), platform('1:2', { weight: 25 })],
      overrides: { '1:2': { mark: 60 } },
    });
    expect(units[0]).toMatchObject({ score: 70, canvasScore: 70, scoreFromEdits: true });
    const untouched = merge({ platform: [platform('1:1', { mark: 80, status: 'marked' })] }).units[0];
    expect(untouched.scoreFromEdits).toBeUndefined();
  });

  test('the standing counts weighted marks and skips excluded or unweighted ones', () => {
    const { assessments } = merge({
      platform: [
        platform('1:1', { mark: 80, weight: 20 }),
        platform('1:2', { weight: 30 }),
        platform('1:3', { mark: 50, weight: null }),
        platform('1:4', { mark: 10, weight: 50 }),
      ],
      overrides: { '1:4': { excluded: true } },
    });
    expect(unitMarkStanding(assessments, 'COMP1000')).toEqual({
      banked: 16,
      markedW: 20,
      pendingW: 30,
      remainingW: 80,
    });
  });

  test('unit tones are given to the current codes and then to past codes', () => {
    const { unitTone } = merge({
      past: [{ id: 'past:1', code: 'AAAA1000', mark: 80, credit: 6, term: '', name: '' }],
    });
    expect(Object.keys(unitTone)).toEqual(['COMP1000', 'AAAA1000']);
  });

  test('a unit only the timetable names gets a tone after the others, which keep theirs', () => {
    const past = [{ id: 'past:1', code: 'AAAA1000', mark: 80, credit: 6, term: '', name: '' }];
    const before = merge({ past }).unitTone;
    const { unitTone } = merge({ past, classUnits: ['ZZZZ9000', 'COMP1000', 'ZZZZ9000'] });
    expect(Object.keys(unitTone)).toEqual(['COMP1000', 'AAAA1000', 'ZZZZ9000']);
    expect(unitTone.COMP1000).toBe(before.COMP1000);
    expect(unitTone.AAAA1000).toBe(before.AAAA1000);
    expect(unitTone.ZZZZ9000).toBeTruthy();
  });
});

describe('not for you', () => {
  const cross = (streams: Record<string, string[]>, ids: string[] = []): NotMine => ({
    ids,
    streams,
    answered: [],
  });

  test.each([
    ['Quiz COMP1000/2000', ['COMP1000', 'COMP2000']],
    ['Essay comp 1000 / 1500 / MATH 2000', ['COMP1000', 'COMP1500', 'MATH2000']],
    ['Lab COMP10001', []],
    ['Nothing here', []],
  ])('%j mentions %j', (name, codes) => {
    expect(mentionedCodes(name)).toEqual(codes);
  });

  test('an assessment named for two streams is hidden only when both are hidden', () => {
    const a = { id: '1:1', unit: 'COMP1000', name: 'Project COMP1100/1200' };
    expect(isNotMine(a, cross({ COMP1000: ['COMP1100'] }))).toBe(false);
    expect(isNotMine(a, cross({ COMP1000: ['COMP1100', 'COMP1200'] }))).toBe(true);
    expect(isNotMine({ ...a, name: 'Project' }, cross({ COMP1000: ['COMP1100'] }))).toBe(false);
    expect(isNotMine({ ...a, name: 'Project' }, cross({}, ['1:1']))).toBe(true);
    const { assessments, notForMe } = merge({
      platform: [platform('1:1', { name: 'Project COMP1100' })],
      notMine: cross({ COMP1000: ['COMP1100'] }),
    });
    expect([assessments.length, notForMe.length]).toEqual([0, 1]);
  });

  test('the cross-listing question names the other streams of unanswered units', () => {
    const list = [
      { unit: 'COMP1000', name: 'Quiz COMP1100' },
      { unit: 'COMP1000', name: 'Exam COMP1200/1100' },
      { unit: 'COMP1000', name: 'Essay COMP1000/1100' },
      { unit: 'MATH2000', name: 'Test MATH2100' },
      { unit: 'HIST1000', name: 'Test HIST1200' },
    ];
    expect(crossListQuestions(list, { ids: [], streams: {}, answered: ['HIST1000'] })).toEqual([
      { unit: 'COMP1000', others: ['COMP1100', 'COMP1200'], count: 2 },
      { unit: 'MATH2000', others: ['MATH2100'], count: 1 },
    ]);
  });
});

test.each([
  [{ name: 'Final', group: 'Exams' }, 'exam'],
  [{ name: 'Mid-sem test', group: '' }, 'exam'],
  [{ name: 'Weekly test 2', group: '' }, 'quiz'],
  [{ name: 'Week 3 MCQ', group: '' }, 'quiz'],
  [{ name: 'Tutorial attendance', group: '' }, 'participation'],
  [{ name: 'Assignment 2', group: '' }, 'assignment'],
  [{ name: 'Case study', group: 'Written work' }, 'assignment'],
  [{ name: 'Thing', group: 'Labs' }, 'other'],
  [{ name: 'Thing', group: '', final: true }, 'exam'],
  [{ name: 'Quiz', group: '', kind: 'other' as const }, 'other'],
])('%j is a kind of %s', (a, kind) => {
  expect(assessmentKind(a)).toBe(kind);
});
