import { beforeEach, describe, expect, test } from 'vitest';
import {
  assessmentsOfGroups,
  canvasCourseId,
  canvasSync,
  cleanCourseName,
  clearCanvasCache,
  coursesOfTerm,
  type CanvasCourse,
} from './canvasSync';
import { installFakeCanvas, ok } from './testing/fakeCanvas';
import { resetStudySettingsForTests } from '../study/data/studySettings';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
});

const now = Date.parse('2026-04-15T10:00:00Z');
const day = 86_400_000;
const iso = (t: number) => new Date(t).toISOString();
const course = (
  id: number,
  code: string,
  term: Record<string, unknown> = {},
  extra: Record<string, unknown> = {},
) => ({
  id,
  name: `${code} Something`,
  course_code: code,
  term: { name: 'Semester 1 2026', ...term },
  ...extra,
});

describe('the term filter', () => {
  test('a course whose term ended yesterday goes when another is in term', () => {
    const kept = coursesOfTerm(
      [
        course(1, 'COMP1000', { start_at: iso(now - 60 * day), end_at: iso(now - day) }),
        course(2, 'MATH1001', { start_at: iso(now - 30 * day), end_at: iso(now + 30 * day) }),
      ],
      now,
    );
    expect(kept.map((c) => c.code)).toEqual(['MATH1001']);
  });

  test('when no course is in term, all stay', () => {
    const kept = coursesOfTerm(
      [
        course(1, 'COMP1000', { end_at: iso(now - day) }),
        course(2, 'MATH1001', { start_at: iso(now + day) }),
      ],
      now,
    );
    expect(kept.map((c) => c.code)).toEqual(['COMP1000', 'MATH1001']);
  });

  test('undated courses go when a dated one is kept, unless a dated course has their code', () => {
    const kept = coursesOfTerm(
      [
        course(1, 'COMP1000', { start_at: iso(now - day) }),
        course(2, 'COMP1000'),
        course(3, 'HIST2002'),
        course(4, 'BAD10000', { start_at: 'not a date' }),
      ],
      now,
    );
    expect(kept.map((c) => c.id)).toEqual(['1', '2']);
  });

  test('courses without a code, restricted ones and non-objects are skipped', () => {
    const kept = coursesOfTerm(
      [
        { id: 1, name: 'Library induction', course_code: 'LIB' },
        { ...course(2, 'COMP1000'), access_restricted_by_date: true },
        'junk',
        { id: 3, name: 'Statistics 31251', course_code: 'STATS' },
      ],
      now,
    );
    expect(kept.map((c) => [c.id, c.code])).toEqual([['3', '31251']]);
  });
});

test.each([
  ['COMP1000 - Programming Basics (S1 2026)', 'COMP1000', 'Programming Basics'],
  ['COMP1000: Programming Basics [2026 Autumn]', 'COMP1000', 'Programming Basics'],
  ['Programming (Advanced) COMP1000 | (Sem 2 2025)', 'COMP1000', 'Programming (Advanced)'],
  ['COMP1000', 'COMP1000', 'COMP1000'],
  ['COMP1000 - (S1 2026)', 'COMP1000', 'COMP1000'],
])('%j is cleaned to %j', (name, code, expected) => {
  expect(cleanCourseName(name, code)).toBe(expected);
});

describe('marks and weights', () => {
  const weighted: CanvasCourse = {
    id: '10',
    code: 'COMP1000',
    name: 'P',
    term: '',
    score: null,
    weighted: true,
    inTermNow: true,
    dated: false,
  };
  const assignment = (id: number, extra: Record<string, unknown> = {}) => ({
    id,
    name: `Task ${id}`,
    published: true,
    ...extra,
  });

  test('graded submissions give a percent rounded half to even, or the grade text without points', () => {
    const records = assessmentsOfGroups(weighted, [
      {
        name: 'Assignments',
        group_weight: 40,
        assignments: [
          assignment(1, { points_possible: 8, submission: { workflow_state: 'graded', score: 7 } }),
          assignment(2, { points_possible: 10, submission: { workflow_state: 'graded', score: 6.5 } }),
          assignment(3, {
            points_possible: 0,
            submission: { workflow_state: 'graded', score: 1, grade: 'HD' },
          }),
          assignment(4, { points_possible: 10, submission: { workflow_state: 'pending_review' } }),
          assignment(5, {
            points_possible: 10,
            submission: { workflow_state: 'unsubmitted', submitted_at: '2026-04-01T00:00:00Z' },
          }),
          assignment(6, { points_possible: 10 }),
        ],
      },
    ]);
    expect(records.map((r) => [r.status, r.mark])).toEqual([
      ['marked', 88],
      ['marked', 65],
      ['marked', 'HD'],
      ['submitted', null],
      ['submitted', null],
      ['todo', null],
    ]);
  });

  test.each([
    [30, 4, 7.5],
    [25, 4, 6.2],
    [20, 1, 20],
  ])('a group weight of %d shared by %d gives %d each', (groupWeight, n, each) => {
    const records = assessmentsOfGroups(weighted, [
      {
        name: 'G',
        group_weight: groupWeight,
        assignments: Array.from({ length: n }, (_, i) => assignment(i + 1)),
      },
    ]);
    expect(records.map((r) => r.weight)).toEqual(Array(n).fill(each));
  });

  test('unpublished assignments neither count nor share the weight; an unweighted course has no weights', () => {
    const group = {
      name: 'Quizzes',
      group_weight: 30,
      assignments: [
        assignment(1),
        assignment(2, { published: false }),
        assignment(3),
        assignment(4, { group_category_id: 5 }),
      ],
    };
    const records = assessmentsOfGroups(weighted, [group]);
    expect(records.map((r) => [r.id, r.weight, r.groupWork ?? false])).toEqual([
      ['10:1', 10, false],
      ['10:3', 10, false],
      ['10:4', 10, true],
    ]);
    expect(
      assessmentsOfGroups({ ...weighted, weighted: false }, [group]).every((r) => r.weight === null),
    ).toBe(true);
    expect(records[0]).toMatchObject({
      unit: 'COMP1000',
      group: 'Quizzes',
      due: null,
      dueText: 'No due date',
    });
  });
});

describe('canvasSync', () => {
  function platform() {
    return installFakeCanvas()
      .route('/api/v1/users/self', ok({ id: 1, name: 'Ada Lovelace', short_name: 'Ada' }))
      .route(
        '/api/v1/courses',
        ok([
          course(
            10,
            'COMP1000',
            { start_at: '2026-02-23T00:00:00Z' },
            { apply_assignment_group_weights: true },
          ),
          course(11, 'COMP1000', {}, { name: 'COMP1000 Extra' }),
        ]),
      )
      .route(/assignment_groups$/, (call) =>
        ok([
          {
            name: 'Tasks',
            group_weight: 50,
            assignments: [
              { id: call.path.includes('/10/') ? 1 : 2, name: 'Essay', due_at: '2026-05-01T13:59:00Z' },
            ],
          },
        ]),
      );
  }

  test('two courses of one code make one unit (the dated one); the assessments of both are listed', async () => {
    platform();
    const snapshot = await canvasSync();
    expect(snapshot.me).toEqual({ name: 'Ada' });
    expect(snapshot.units).toEqual([
      { id: '10', code: 'COMP1000', name: 'Something', term: 'Semester 1 2026', score: null },
    ]);
    expect(snapshot.assessments.map((a) => [a.id, a.weight])).toEqual([
      ['10:1', 50],
      ['11:2', null],
    ]);
    await expect(canvasCourseId(' comp1000 ')).resolves.toBe('10');
    await expect(canvasCourseId('MATH1001')).rejects.toThrow('No current unit with code MATH1001');
  });

  test('a second sync within two minutes reads nothing; force reads again', async () => {
    const fake = platform();
    await canvasSync();
    const once = fake.requests().length;
    await canvasSync();
    expect(fake.requests()).toHaveLength(once);
    await canvasSync({ force: true });
    expect(fake.requests()).toHaveLength(once * 2);
  });

  test('without a token nothing is read', async () => {
    const fake = installFakeCanvas({ token: false });
    await expect(canvasSync()).rejects.toThrow('Add your Canvas token in Settings');
    expect(fake.requests()).toHaveLength(0);
  });

  test('a failed sync keeps the earlier snapshot', async () => {
    const fake = platform();
    const first = await canvasSync();
    fake.route('/api/v1/courses', { status: 503, body: 'busy', link: null });
    await expect(canvasSync({ force: true })).rejects.toThrow('Canvas returned 503 for courses');
    expect(await canvasSync()).toBe(first);
  });
});
