// The learning platform's rubric for a unit's exam, for self marking a practice paper.
import { rubricFromCanvasAssessment } from '../assistant/marking/platform';
import type { Rubric } from '../notes/rubric/model';

const examName = /\bexam(?:ination)?\b|\bin[ -]?(?:class|semester)[ -]?(?:exam|test)\b/i;
const platformId = /^(\d+):(\d+)$/;

export interface RubricAssessment {
  id: string;
  unit: string;
  name: string;
  final?: boolean;
}

export type ReadRubric = (courseId: string, assignmentId: string, unit: string) => Promise<Rubric | null>;

/** Whether an assessment may carry the exam's rubric: marked final, or named as an exam or test. */
export const isExamLike = (a: Pick<RubricAssessment, 'name' | 'final'>): boolean =>
  a.final === true || examName.test(a.name);

/**
 * The rubric of the unit's first exam-like platform assessment that has one; each is read in turn
 * and one that cannot be read is passed over.
 */
export async function examRubric(
  unit: string,
  assessments: readonly RubricAssessment[],
  read: ReadRubric = rubricFromCanvasAssessment,
): Promise<Rubric | null> {
  const code = unit.toUpperCase();
  for (const a of assessments) {
    if (a.unit.toUpperCase() !== code || !isExamLike(a)) continue;
    const id = platformId.exec(a.id.trim());
    if (!id) continue;
    try {
      const rubric = await read(id[1], id[2], code);
      if (rubric && rubric.criteria.length) return { ...rubric, unit: code, assessmentId: a.id.trim() };
    } catch {
      // A rubric that cannot be read is no rubric; the next exam may have one.
    }
  }
  return null;
}
