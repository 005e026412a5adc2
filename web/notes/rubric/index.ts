// The rubric record and everything that makes, writes, reads and compares one.
export {
  cleanText,
  normaliseRubric,
  rubricFromCanvasAssignment,
  rubricFromCanvasAssignment as rubricFromAssignment,
  type Rubric,
  type RubricBand,
  type RubricCriterion,
  type RubricSource,
} from './model';
export { pointsInText, isBandWord } from './points';
export {
  parsePastedRubric,
  parsePastedRubric as parseRubricText,
  type PastedRubric,
  type RubricProblem,
  type RubricProblemKind,
} from './pasted';
export { RubricFileError, rubricFromMarkdown, rubricToMarkdown } from './file';
export { compareRubricMarks, compareWithRubric, type ComparisonRow, type RubricComparison } from './compare';

import type { Rubric, RubricSource } from './model';
import { parsePastedRubric } from './pasted';

/** The rubric alone that a pasted text gives. */
export function rubricFromText(
  text: string,
  options: { totalPoints?: number | null; source?: RubricSource; unit?: string; assessmentId?: string } = {},
): Rubric {
  return parsePastedRubric(text, options).rubric;
}
