// An estimate set against the marks the marker released, criterion by criterion.
import { isRecord, round4, rubricNumber, type Rubric, type RubricBand } from './model';

export type Agreement = 'exact' | 'over' | 'under' | 'unknown';

export interface ComparisonRow {
  criterionId: string;
  name: string;
  maxPoints: number;
  actualPoints: number | null;
  actualBand: string | null;
  actualBandIndex: number | null;
  ratingId: string | null;
  matchedBy: 'rating' | 'points' | 'none';
  comments: string | null;
  predictedPoints: number | null;
  predictedBand: string | null;
  predictedBandIndex: number | null;
  /** Actual minus predicted. */
  delta: number | null;
  bandDelta: number | null;
  agreement: Agreement;
}

export interface SubmissionFacts {
  workflowState: string | null;
  gradedAt: string | null;
  score: number | null;
  grade: string | null;
}

export interface RubricComparison {
  rubric: Rubric;
  totalPoints: number;
  criteria: ComparisonRow[];
  actualTotal: number | null;
  predictedTotal: number | null;
  totalDelta: number | null;
  submission: SubmissionFacts | null;
  unmatched: { criterionId: string; points: number | null }[];
  missing: string[];
}

interface Mark {
  criterionId: string;
  points: number | null;
  ratingId: string | null;
  comments: string | null;
}

interface Prediction {
  points: number | null;
  band: string | null;
}

const text = (v: unknown): string | null =>
  typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null;

function markOf(id: unknown, r: Record<string, unknown>): Mark | null {
  const criterionId = text(id);
  if (criterionId === null || criterionId === '') return null;
  return {
    criterionId,
    points: rubricNumber(r.points),
    ratingId: text(r.ratingId ?? r.rating_id),
    comments: text(r.comments ?? r.comment),
  };
}

/** Released marks by lower-cased criterion id, first one per id kept. */
function releasedMarks(submission: unknown): Mark[] {
  let source: unknown = submission;
  if (isRecord(submission)) {
    const inner = submission.rubricAssessment ?? submission.rubric_assessment;
    if (inner !== undefined) source = inner;
  }
  const marks: (Mark | null)[] = [];
  if (Array.isArray(source)) {
    for (const r of source) if (isRecord(r)) marks.push(markOf(r.criterionId ?? r.id, r));
  } else if (isRecord(source)) {
    for (const [id, r] of Object.entries(source)) if (isRecord(r)) marks.push(markOf(id, r));
  }
  const seen = new Set<string>();
  return marks.filter((m): m is Mark => {
    if (!m || seen.has(m.criterionId.toLowerCase())) return false;
    seen.add(m.criterionId.toLowerCase());
    return true;
  });
}

function predictionOf(v: unknown): Prediction | null {
  if (typeof v === 'number') return Number.isFinite(v) ? { points: round4(v), band: null } : null;
  if (typeof v === 'string') {
    const n = rubricNumber(v);
    return n !== null ? { points: n, band: null } : { points: null, band: v };
  }
  if (isRecord(v)) return { points: rubricNumber(v.points), band: text(v.band ?? v.level) };
  return null;
}

function predictionsByKey(predictions: unknown): Map<string, Prediction> {
  const out = new Map<string, Prediction>();
  const put = (key: unknown, p: Prediction) => {
    const k = text(key)?.toLowerCase();
    if (k && !out.has(k)) out.set(k, p);
  };
  if (Array.isArray(predictions)) {
    for (const r of predictions) {
      if (!isRecord(r)) continue;
      const p = predictionOf(r);
      if (!p) continue;
      put(r.criterionId ?? r.id ?? r.name, p);
      put(r.name, p);
    }
  } else if (isRecord(predictions)) {
    for (const [k, v] of Object.entries(predictions)) {
      const p = predictionOf(v);
      if (p) put(k, p);
    }
  }
  return out;
}

/** The band a label names: exact (any case) first, else one whose label begins with the other. */
function bandByLabel(bands: RubricBand[], label: string | null): number | null {
  if (!label) return null;
  const l = label.trim().toLowerCase();
  if (l === '') return null;
  const exact = bands.findIndex((b) => b.label.toLowerCase() === l);
  if (exact >= 0) return exact;
  const prefix = bands.findIndex((b) => {
    const bl = b.label.toLowerCase();
    return bl !== '' && (bl.startsWith(l) || l.startsWith(bl));
  });
  return prefix >= 0 ? prefix : null;
}

/** The band nearest to some points; on a tie the later (lower) band. */
function nearestBand(bands: RubricBand[], points: number | null): number | null {
  if (points === null || bands.length === 0) return null;
  let best = 0;
  bands.forEach((b, i) => {
    if (Math.abs(b.points - points) <= Math.abs(bands[best].points - points)) best = i;
  });
  return best;
}

const sumOf = (values: (number | null)[]): number | null => {
  const known = values.filter((v): v is number => v !== null);
  return known.length === 0 ? null : round4(known.reduce((a, b) => a + b, 0));
};

function submissionFacts(submission: unknown): SubmissionFacts | null {
  if (!isRecord(submission)) return null;
  const s = submission;
  if (!['workflowState', 'workflow_state', 'score', 'grade'].some((k) => k in s)) return null;
  return {
    workflowState: text(s.workflowState ?? s.workflow_state),
    gradedAt: text(s.gradedAt ?? s.graded_at),
    score: rubricNumber(s.score),
    grade: text(s.grade),
  };
}

export function compareRubricMarks(
  rubric: Rubric,
  submission: unknown,
  predictions: unknown,
  options: { ratingLabels?: Record<string, string> } = {},
): RubricComparison {
  const marks = releasedMarks(submission);
  const byId = new Map(marks.map((m) => [m.criterionId.toLowerCase(), m]));
  const predicted = predictionsByKey(predictions);
  const used = new Set<Mark>();
  const missing: string[] = [];
  const rows = rubric.criteria.map((c): ComparisonRow => {
    const mark = byId.get(c.id.toLowerCase()) ?? byId.get(c.name.toLowerCase()) ?? null;
    if (mark) used.add(mark);
    else missing.push(c.id);
    const actualPoints = mark?.points ?? null;
    let matchedBy: ComparisonRow['matchedBy'] = 'none';
    let actualIndex: number | null = null;
    const ratingLabel = mark?.ratingId ? options.ratingLabels?.[mark.ratingId] : undefined;
    if (ratingLabel !== undefined) {
      actualIndex = bandByLabel(c.bands, ratingLabel);
      if (actualIndex !== null) matchedBy = 'rating';
    }
    if (actualIndex === null) {
      actualIndex = nearestBand(c.bands, actualPoints);
      if (actualIndex !== null) matchedBy = 'points';
    }
    const p = predicted.get(c.id.toLowerCase()) ?? predicted.get(c.name.toLowerCase()) ?? null;
    const labelIndex = bandByLabel(c.bands, p?.band ?? null);
    const predictedPoints = p?.points ?? (labelIndex !== null ? c.bands[labelIndex].points : null);
    const predictedIndex = labelIndex ?? nearestBand(c.bands, predictedPoints);
    const delta =
      actualPoints !== null && predictedPoints !== null ? round4(actualPoints - predictedPoints) : null;
    return {
      criterionId: c.id,
      name: c.name,
      maxPoints: c.points,
      actualPoints,
      actualBand: actualIndex !== null ? c.bands[actualIndex].label : null,
      actualBandIndex: actualIndex,
      ratingId: mark?.ratingId ?? null,
      matchedBy,
      comments: mark?.comments ?? null,
      predictedPoints,
      predictedBand: predictedIndex !== null ? c.bands[predictedIndex].label : null,
      predictedBandIndex: predictedIndex,
      delta,
      bandDelta: actualIndex !== null && predictedIndex !== null ? actualIndex - predictedIndex : null,
      agreement: delta === null ? 'unknown' : Math.abs(delta) < 1e-9 ? 'exact' : delta < 0 ? 'over' : 'under',
    };
  });
  const actualTotal = sumOf(rows.map((r) => r.actualPoints));
  const predictedTotal = sumOf(rows.map((r) => r.predictedPoints));
  return {
    rubric,
    totalPoints: rubric.totalPoints,
    criteria: rows,
    actualTotal,
    predictedTotal,
    totalDelta: actualTotal !== null && predictedTotal !== null ? round4(actualTotal - predictedTotal) : null,
    submission: submissionFacts(submission),
    unmatched: marks
      .filter((m) => !used.has(m))
      .map((m) => ({ criterionId: m.criterionId, points: m.points })),
    missing,
  };
}

/** The rubric with the released marks and the latest run's estimates beside it. */
export function compareWithRubric(
  rubric: Rubric,
  submission: unknown,
  runCriteria:
    readonly { criterionId?: string; name?: string; points?: number | null; band?: string | null }[] | null,
) {
  const predictions = (runCriteria ?? []).map((c) => ({
    criterionId: c.criterionId,
    name: c.name,
    points: c.points,
    band: c.band,
  }));
  const comparison = compareRubricMarks(rubric, submission, predictions);
  const actual: Record<string, { points: number | null; bandLabel?: string; comments?: string }> = {};
  for (const row of comparison.criteria) {
    if (row.actualPoints === null && row.comments === null && row.ratingId === null) continue;
    actual[row.criterionId] = {
      points: row.actualPoints,
      ...(row.actualBand !== null ? { bandLabel: row.actualBand } : {}),
      ...(row.comments ? { comments: row.comments } : {}),
    };
  }
  return {
    ...rubric,
    actual,
    actualTotal: comparison.actualTotal,
    predictedTotal: comparison.predictedTotal,
    results: comparison.criteria,
    score: comparison.submission?.score ?? null,
    grade: comparison.submission?.grade ?? null,
  };
}
