// The marker's released mark beside the estimate: which course to ask, the comparison, and the
// "Out by" figures (estimate minus actual, so a positive number means the estimate was generous).
import { compareWithRubric } from '../notes/rubric/compare';
import type { Rubric } from '../notes/rubric/model';
import type { SavedRun } from '../notes/workspaces';

export const notLinkedText = 'This workspace is not linked to a Canvas assignment';

/** The course and assignment to read: the workspace's course, else its unit's in the study data. */
export function releasedMarkIds(
  ws: { unit: string; canvasId: string | null; canvasCourseId: string | null },
  units: readonly { code: string; courseId?: string }[],
): { courseId: string; assignmentId: string } | null {
  const courseId =
    ws.canvasCourseId || units.find((u) => u.code.toUpperCase() === ws.unit.toUpperCase())?.courseId || '';
  return courseId && ws.canvasId ? { courseId, assignmentId: ws.canvasId } : null;
}

export type Marked = ReturnType<typeof compareWithRubric>;

export async function pullActualMark(
  ws: { unit: string; canvasId: string | null; canvasCourseId: string | null },
  units: readonly { code: string; courseId?: string }[],
  rubric: Rubric,
  newest: SavedRun | null,
  readSubmission: (courseId: string, assignmentId: string) => Promise<unknown>,
): Promise<{ marked: Marked | null; toast: string }> {
  const ids = releasedMarkIds(ws, units);
  if (!ids) return { marked: null, toast: notLinkedText };
  try {
    const submission = (await readSubmission(ids.courseId, ids.assignmentId)) as { score?: unknown };
    const marked = compareWithRubric(
      rubric,
      submission,
      newest?.criteria.map((c) => ({
        criterionId: c.criterionId ?? undefined,
        name: c.criterion,
        points: c.points,
        band: c.band,
      })) ?? null,
    );
    const scored = typeof submission?.score === 'number' && Number.isFinite(submission.score);
    return { marked, toast: scored ? 'Canvas mark loaded' : 'Canvas has no mark for this yet' };
  } catch (e) {
    return {
      marked: null,
      toast: `Could not read the Canvas mark: ${e instanceof Error ? e.message : String(e)}`,
    };
  }
}

const signed = (n: number) => {
  const r = Math.round(n * 10) / 10;
  return r > 0 ? `+${r}` : String(r);
};

/** One row per criterion: the newest run's points (by id, else name), the actual, and the gap. */
export function predictedVersusActual(rubric: Rubric, newest: SavedRun | null, marked: Marked | null) {
  const rows = rubric.criteria.map((c) => {
    const run =
      newest?.criteria.find((r) => r.criterionId === c.id) ??
      newest?.criteria.find((r) => r.criterion.trim().toLowerCase() === c.name.trim().toLowerCase());
    const estimated = run?.points ?? null;
    const actual = marked?.actual[c.id]?.points ?? null;
    return {
      id: c.id,
      name: c.name,
      estimated: estimated === null ? 'n/a' : String(estimated),
      actual: actual === null ? 'not marked' : String(actual),
      outBy: estimated !== null && actual !== null ? signed(estimated - actual) : 'n/a',
      comment: marked?.actual[c.id]?.comments || 'none',
      e: estimated,
      a: actual,
    };
  });
  const est = rows.filter((r) => r.e !== null).map((r) => r.e as number);
  const act = rows.filter((r) => r.a !== null).map((r) => r.a as number);
  const sum = (xs: number[]) => Math.round(xs.reduce((n, x) => n + x, 0) * 10) / 10;
  const total = {
    estimated: est.length ? String(sum(est)) : 'n/a',
    actual: act.length ? String(sum(act)) : 'not marked',
    outBy: est.length && act.length ? signed(sum(est) - sum(act)) : 'n/a',
  };
  return { rows, total };
}

/** Whether a platform file is already in the folder under its title, in any letter case. */
export function inFiles(title: string, folderFiles: readonly { name: string }[]): boolean {
  const t = title.trim().toLowerCase();
  return folderFiles.some((f) => f.name.toLowerCase() === t);
}
