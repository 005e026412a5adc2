// Rubrics the page makes: the standard bands of a hand-built criterion, the assistant's structured
// answer read into a rubric, and the deliverable lines drafted from the brief.
import { normaliseRubric, type Rubric, type RubricBand } from '../notes/rubric/model';

const one = (n: number) => Math.round(n * 10) / 10;

/** HD, D, C, P and F at 85, 75, 65 and 50 per cent of the criterion's points, and nothing. */
export function standardBands(points: number): RubricBand[] {
  return [
    ['HD', 0.85],
    ['D', 0.75],
    ['C', 0.65],
    ['P', 0.5],
    ['F', 0],
  ].map(([label, share]) => ({
    label: label as string,
    points: one(points * (share as number)),
    description: '',
  }));
}

export const noRubricFoundText = 'Vessa found no rubric in that text.';

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : Number.NaN);
const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

/** The JSON object between the first "{" and the last "}"; null when none is usable. */
export function structuredRubric(
  answer: string,
  options: { unit: string; source: 'pasted' | 'extracted'; assessmentId?: string },
): Rubric | null {
  const start = answer.indexOf('{');
  const end = answer.lastIndexOf('}');
  if (start < 0 || end <= start) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(answer.slice(start, end + 1));
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as { criteria?: unknown; totalPoints?: unknown };
  const list = Array.isArray(r.criteria) ? r.criteria.slice(0, 20) : [];
  const criteria = list
    .filter(
      (c): c is Record<string, unknown> =>
        !!c && typeof c === 'object' && text((c as { name?: unknown }).name) !== '',
    )
    .map((c, i) => {
      const points = Math.max(0, one(Number.isNaN(num(c.points)) ? 0 : num(c.points)));
      const given = (Array.isArray(c.bands) ? c.bands.slice(0, 10) : [])
        .filter(
          (b): b is Record<string, unknown> =>
            !!b && typeof b === 'object' && text((b as { label?: unknown }).label) !== '',
        )
        .map((b) => ({
          label: text(b.label),
          points: Math.min(points, Math.max(0, Number.isNaN(num(b.points)) ? 0 : num(b.points))),
          description: text(b.description),
        }));
      return {
        id: `c${i + 1}`,
        name: text(c.name),
        ...(text(c.description) ? { description: text(c.description) } : {}),
        points,
        bands: given.length ? given : standardBands(points),
      };
    });
  if (criteria.length === 0) return null;
  const total = num(r.totalPoints);
  return normaliseRubric(
    {
      source: options.source,
      unit: options.unit,
      ...(options.assessmentId ? { assessmentId: options.assessmentId } : {}),
      totalPoints: total > 0 ? total : criteria.reduce((n, c) => n + c.points, 0),
      criteria,
    },
    {},
  );
}

/** The assistant's deliverable lines that are new: bullets and numbers off, short lines out, twelve at most. */
export function draftedDeliverables(answer: string, existing: readonly string[]): string[] {
  const have = new Set(existing.map((t) => t.trim().toLowerCase()));
  const out: string[] = [];
  for (const line of answer
    .split(/\r\n?|\n/)
    .map((l) => l.replace(/^\s*(?:[-*•·●]+|\d+[.)]|\(\d+\))\s*/, '').trim())
    .filter((l) => l.length > 2)
    .slice(0, 12)) {
    const key = line.toLowerCase();
    if (have.has(key)) continue;
    have.add(key);
    out.push(line);
  }
  return out;
}
