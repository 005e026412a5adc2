import { describe, expect, test, vi } from 'vitest';
import type { Rubric } from '../notes/rubric/model';
import { examRubric, isExamLike } from './examRubric';

const rubric = (n: number): Rubric => ({
  source: 'canvas',
  unit: '',
  totalPoints: n * 10,
  criteria: Array.from({ length: n }, (_, i) => ({ id: `c${i}`, name: `Q${i + 1}`, points: 10, bands: [] })),
});

describe('the exam rubric of a unit', () => {
  test.each([
    ['Final exam', undefined, true],
    ['Examination (centrally timetabled)', undefined, true],
    ['In-class test', undefined, true],
    ['In semester test 2', undefined, true],
    ['Insemester exam', undefined, true],
    ['Lab report', true, true],
    ['Examples workbook', undefined, false],
    ['Class test', undefined, false],
  ])('%s (final %s) is exam-like: %s', (name, final, like) => {
    expect(isExamLike({ name, final })).toBe(like);
  });

  test('the first exam-like platform assessment with a rubric wins; failures and other ids are passed over', async () => {
    const read = vi.fn(async (_course: string, assignment: string) => {
      if (assignment === '11') throw new Error('Canvas is down');
      if (assignment === '12') return rubric(0);
      return rubric(3);
    });
    const found = await examRubric(
      'merq3243',
      [
        { id: 'm1', unit: 'MERQ3243', name: 'Final exam' },
        { id: '90:10', unit: 'MERQ3243', name: 'Essay' },
        { id: '90:11', unit: 'MERQ3243', name: 'Mid-semester exam' },
        { id: '90:12', unit: 'MERQ3243', name: 'In-class test' },
        { id: '91:13', unit: 'BIOL1010', name: 'Final exam' },
        { id: '90:14', unit: 'MERQ3243', name: 'Final exam' },
      ],
      read,
    );
    expect(read.mock.calls.map((c) => c[1])).toEqual(['11', '12', '14']);
    expect(found).toMatchObject({ unit: 'MERQ3243', assessmentId: '90:14', totalPoints: 30 });
  });

  test('no exam with a rubric gives nothing', async () => {
    expect(await examRubric('MERQ3243', [{ id: '1:2', unit: 'MERQ3243', name: 'Quiz' }], vi.fn())).toBeNull();
  });
});
