// How an estimate reads: its summary and band, the change since the last run, the weakest
// criteria, the range as text, the platform's grading facts, and the saved run's Markdown.
import type { MarkingRunInput } from '../../notes/workspaces/marking';
import { monthShort } from '../../study/terms/dates';
import type { MarkedCriterion } from './estimate';
import type { MarkingResult, MarkingScale } from './run';

const one = (n: number) => Math.round(n * 10) / 10;

export interface CriterionRow {
  criterionId: string;
  band: string;
  points: number;
  evidence: string[];
  missing: string;
  fix: string;
}

export function markingCriteriaRows(result: Pick<MarkingResult, 'criteria'>): CriterionRow[] {
  return result.criteria.map((c) => ({
    criterionId: c.id,
    band: c.level,
    points: c.median,
    evidence: c.evidence.filter((e) => e.verified).map((e) => e.quote),
    missing: c.missing,
    fix: c.nextLevel,
  }));
}

export function bandOf(ratio: number | null): string {
  if (ratio === null) return 'n/a';
  return ratio >= 0.85 ? 'HD' : ratio >= 0.75 ? 'D' : ratio >= 0.65 ? 'C' : ratio >= 0.5 ? 'P' : 'F';
}

export interface EstimateSummary {
  estimatedTotal: number;
  totalPoints: number;
  band: string;
  criteria: CriterionRow[];
  priorities: string[];
}

export function estimateSummary(
  rubric: { totalPoints: number; criteria: readonly { points: number }[] },
  rows: readonly CriterionRow[],
  priorities: readonly string[],
): EstimateSummary {
  const estimatedTotal = one(rows.reduce((n, r) => n + r.points, 0));
  const totalPoints =
    rubric.totalPoints > 0 ? rubric.totalPoints : rubric.criteria.reduce((n, c) => n + c.points, 0);
  return {
    estimatedTotal,
    totalPoints,
    band: bandOf(totalPoints > 0 ? estimatedTotal / totalPoints : null),
    criteria: [...rows],
    priorities: priorities.slice(0, 3),
  };
}

export interface EstimateDelta {
  total: number;
  criteria: { criterionId: string; points: number; bandChanged: boolean }[];
}

export function estimateDelta(
  current: EstimateSummary,
  previous: EstimateSummary | null,
): EstimateDelta | null {
  if (!previous) return null;
  return {
    total: one(current.estimatedTotal - previous.estimatedTotal),
    criteria: current.criteria.map((c) => {
      const before = previous.criteria.find((p) => p.criterionId === c.criterionId);
      return {
        criterionId: c.criterionId,
        points: one(c.points - (before?.points ?? 0)),
        bandChanged: !!before && before.band !== c.band,
      };
    }),
  };
}

const missingShare = (c: MarkedCriterion) => (c.outOf > 0 ? (c.outOf - c.median) / c.outOf : 0);

/** Low-confidence criteria first, then the largest share of points missing, then rubric order. */
export function weakestCriteria(result: Pick<MarkingResult, 'criteria'>, n = 3): MarkedCriterion[] {
  return result.criteria
    .map((c, i) => ({ c, i }))
    .sort(
      (a, b) =>
        Number(b.c.lowConfidence) - Number(a.c.lowConfidence) ||
        missingShare(b.c) - missingShare(a.c) ||
        a.i - b.i,
    )
    .slice(0, n)
    .map((x) => x.c);
}

export function nextSteps(result: Pick<MarkingResult, 'criteria'>, n = 3): string[] {
  return weakestCriteria(result, n)
    .map((c) => c.nextLevel || c.missing)
    .filter(Boolean);
}

export function sortCriteria(criteria: readonly MarkedCriterion[], byRubric: boolean): MarkedCriterion[] {
  if (byRubric) return [...criteria];
  return criteria
    .map((c, i) => ({ c, i }))
    .sort((a, b) => missingShare(b.c) - missingShare(a.c) || a.i - b.i)
    .map((x) => x.c);
}

const percentBand = (p: number) =>
  p >= 85 ? 'High distinction' : p >= 75 ? 'Distinction' : p >= 65 ? 'Credit' : p >= 50 ? 'Pass' : 'Fail';

export function percentRangeText(low: number, high: number, total: number): string | null {
  if (!(total > 0)) return null;
  const a = percentBand((low / total) * 100);
  const b = percentBand((high / total) * 100);
  return a === b ? a : `${a} to ${b}`;
}

export const rangeOfText = (low: number, high: number, total: number) =>
  `${one(low)} to ${one(high)} of ${one(total)}`;

const gradingShown: Record<string, string> = {
  percent: 'shown as a percentage',
  letter_grade: 'shown as a letter grade',
  gpa_scale: 'shown on a GPA scale',
};

export function gradingFacts(scale: MarkingScale): string | null {
  const parts: string[] = [];
  if (scale.gradingType === 'pass_fail') parts.push('Canvas grades it pass or fail.');
  else if (scale.gradingType === 'not_graded') parts.push('Canvas does not grade it.');
  else if (scale.pointsPossible && scale.pointsPossible > 0) {
    const shown = scale.gradingType ? gradingShown[scale.gradingType] : undefined;
    parts.push(
      `Canvas grades it out of ${scale.pointsPossible} point${scale.pointsPossible === 1 ? '' : 's'}${shown ? `, ${shown}` : ''}.`,
    );
  }
  if (scale.unitWeight) parts.push(`Worth ${scale.unitWeight}% of the unit.`);
  return parts.length ? parts.join(' ') : null;
}

export const estimateStanding =
  'Estimated by Vessa against the rubric. It is not a mark, it is not from your marker, and it carries no weight.';

/** The run as the workspace saves it: estimated total, out of, band, criteria and three priorities. */
export function markingRunInputOf(result: MarkingResult, summary: EstimateSummary): MarkingRunInput {
  return {
    total: summary.estimatedTotal,
    outOf: summary.totalPoints,
    band: summary.band,
    model: result.model,
    priorities: summary.priorities,
    criteria: result.criteria.map((c) => ({
      criterion: c.name,
      criterionId: c.id,
      band: c.level,
      points: c.median,
      outOf: c.outOf,
      evidence: c.evidence.filter((e) => e.verified).map((e) => e.quote),
      missing: c.missing,
      fix: c.nextLevel,
    })),
  };
}

const line = (v: string) => v.replace(/[\r\n]+/g, ' ');

/** The run as text to copy, line by line. */
export function markingNote(
  workspace: { unit: string; name: string; assessment?: string | null },
  summary: EstimateSummary,
  time: Date,
): string {
  const out = [
    '---',
    'generated_by: lumora-ai',
    'estimated: true',
    `unit: ${line(workspace.unit)}`,
    `workspace: ${line(workspace.name)}`,
    `assessment: ${line(workspace.assessment ?? '')}`,
    `at: ${time.toISOString()}`,
    `estimated_total: ${summary.estimatedTotal}`,
    `total_points: ${summary.totalPoints}`,
    `band: ${summary.band}`,
    '---',
    '',
    `# Estimated mark, ${time.getDate()} ${monthShort[time.getMonth()]} ${time.getFullYear()}`,
    '',
    `Estimated ${summary.estimatedTotal} of ${summary.totalPoints}, band ${summary.band}. Vessa's read of the rubric, not a mark.`,
    '',
  ];
  for (const c of summary.criteria) {
    out.push(`## ${c.criterionId} · ${c.band}`, `- points: ${c.points}`, `- band: ${c.band}`);
    out.push(`- missing: ${c.missing}`, `- fix: ${c.fix}`);
    for (const q of c.evidence) out.push(`- evidence: ${JSON.stringify(q)}`);
    out.push('');
  }
  out.push('## Priorities', '', ...summary.priorities.map((p, i) => `${i + 1}. ${p}`), '');
  return out.join('\n');
}
