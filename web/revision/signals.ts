// What the pages outside Revise ask about a unit: the lecture weeks still to write up, the
// assessments coming and how soon, and what to turn to first.
import { assessmentKind, type AssessmentKind } from '../study/assessments/assessments';
import { daysBetween } from '../study/terms/dates';

export type AssessmentGroup = 'exams' | 'assignments';
export type StudyFocus = 'assignments' | 'exams' | 'notes';

/** Hours within which the next assignment or exam comes first. */
export const focusWindowHours = 48;

/** The key of a unit's lecture or tutorial session of a week in the session store. */
export const sessionKey = (unit: string, stream: 'lecture' | 'tutorial', week: number) =>
  `${unit}|${stream}|${week}`;

/** Whether a unit's session of a week has any work in it: the sessions area's own check. */
export type SessionCheck = (unit: string, stream: 'lecture' | 'tutorial', week: number) => boolean;

/**
 * The lecture weeks up to the current one whose session has no work yet, and the most recent of
 * them with its first unit. Without the sessions area no session has any work.
 */
export function unwrittenWeeks(
  hasWork: SessionCheck | null | undefined,
  units: readonly string[],
  week: number | null,
): { count: number; next: { unit: string; week: number } | null } {
  if (week === null) return { count: 0, next: null };
  let count = 0;
  let next: { unit: string; week: number } | null = null;
  for (let w = 1; w <= week; w++) {
    let first: string | null = null;
    for (const unit of units) {
      if (hasWork?.(unit, 'lecture', w)) continue;
      count++;
      first ??= unit;
    }
    if (first !== null) next = { unit: first, week: w };
  }
  return { count, next };
}

interface SignalAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  status: string;
  kind?: AssessmentKind;
  final?: boolean;
  group?: string;
}

export function assessmentGroup(
  a: Pick<SignalAssessment, 'name' | 'kind' | 'final' | 'group'> | null | undefined,
) {
  return a && assessmentKind(a) === 'exam' ? 'exams' : 'assignments';
}

export function upcomingAssessments<A extends SignalAssessment>(
  assessments: readonly A[],
  now: Date,
  units: readonly string[] | null = null,
  group: 'all' | AssessmentGroup = 'all',
): { count: number; next: A | null; hours: number | null } {
  const open = assessments
    .filter(
      (a) =>
        (a.status === 'todo' || a.status === 'doing') &&
        a.due &&
        !Number.isNaN(Date.parse(a.due)) &&
        (!units || units.includes(a.unit)) &&
        (group === 'all' || assessmentGroup(a) === group),
    )
    .sort(
      (x, y) => Date.parse(x.due!) - Date.parse(y.due!) || (x.unit < y.unit ? -1 : x.unit > y.unit ? 1 : 0),
    );
  const next = open[0] ?? null;
  return {
    count: open.filter((a) => daysBetween(now, new Date(a.due!)) <= 14).length,
    next,
    hours: next ? (Date.parse(next.due!) - now.getTime()) / 3_600_000 : null,
  };
}

export function studyFocus(input: {
  assignmentHours: number | null;
  examHours: number | null;
  cardsDue: number;
  toWriteUp: number;
  assignmentsSoon: number;
}): StudyFocus {
  if (input.assignmentHours !== null && input.assignmentHours <= focusWindowHours) return 'assignments';
  if ((input.examHours !== null && input.examHours <= focusWindowHours) || input.cardsDue > 0) return 'exams';
  if (input.toWriteUp > 0) return 'notes';
  if (input.assignmentsSoon > 0) return 'assignments';
  return 'notes';
}
