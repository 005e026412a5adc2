// What the learning platform says of an assignment that marking needs: its rubric without the
// criteria kept out of scoring, and how it is graded.
import { canvasGetObject } from '../../platform/canvasClient';
import { rubricFromCanvasAssignment, type Rubric } from '../../notes/rubric/model';
import { scoredCanvasRubric } from '../../notes/workspaces/workspace';
import type { PlatformScale } from './run';

export interface PlatformMarking {
  rubric: Rubric | null;
  /** Ids of the platform's criteria that do not count towards the score. */
  ignored: string[];
  scale: PlatformScale;
}

const digits = (v: string) => /^\d+$/.test(v.trim());

/** The assignment's rubric and grading; a failure to read it is the platform's error. */
async function readPlatformMarking(
  courseId: string,
  assignmentId: string,
  unit: string,
): Promise<PlatformMarking | null> {
  if (!digits(courseId) || !digits(assignmentId)) return null;
  const record = await canvasGetObject(`courses/${courseId.trim()}/assignments/${assignmentId.trim()}`);
  const all = Array.isArray(record.rubric) ? record.rubric : [];
  const ignored = all
    .filter((c) => c && typeof c === 'object' && (c as Record<string, unknown>).ignore_for_scoring === true)
    .map((c) => String((c as Record<string, unknown>).id ?? ''))
    .filter(Boolean);
  const scored = scoredCanvasRubric(record);
  const rubric = scored
    ? rubricFromCanvasAssignment(scored, { unit, assessmentId: `${courseId.trim()}:${assignmentId.trim()}` })
    : null;
  const settings = (record.rubric_settings ?? {}) as Record<string, unknown>;
  const points = typeof record.points_possible === 'number' ? record.points_possible : null;
  return {
    rubric: rubric && rubric.criteria.length ? rubric : null,
    ignored,
    scale: {
      pointsPossible: points,
      gradingType: typeof record.grading_type === 'string' ? record.grading_type : null,
      hidePoints: settings.hide_points === true,
    },
  };
}

/** What marking knows of the assignment, or null when it cannot be read: marking goes on without it. */
export async function platformMarking(
  courseId: string,
  assignmentId: string,
  unit: string,
): Promise<PlatformMarking | null> {
  return readPlatformMarking(courseId, assignmentId, unit).catch(() => null);
}

/** The platform's rubric of an assessment, or none when no criterion counts; fails when it cannot be read. */
export async function rubricFromCanvasAssessment(
  courseId: string,
  assignmentId: string,
  unit: string,
): Promise<Rubric | null> {
  return (await readPlatformMarking(courseId, assignmentId, unit))?.rubric ?? null;
}
