// Reading the marker's replies and combining them: each sample's score per criterion, the check
// that its quotes are really in the work, and the median, range, agreement and caveats.
import type { RubricCriterion } from '../../notes/rubric/model';

export interface SampleScore {
  criterionId: string;
  level: string;
  points: number;
  quotes: string[];
  reason: string;
  nextLevel: string;
}

export interface Evidence {
  quote: string;
  verified: boolean;
}

export interface MarkedCriterion {
  id: string;
  name: string;
  outOf: number;
  low: number;
  median: number;
  high: number;
  level: string;
  agreement: number;
  evidence: Evidence[];
  missing: string;
  nextLevel: string;
  lowConfidence: boolean;
  caveats: string[];
}

export interface MarkingTotal {
  low: number;
  median: number;
  high: number;
  outOf: number;
}

const one = (n: number) => Math.round(n * 10) / 10;
const flat = (v: unknown) => (typeof v === 'string' ? v.replace(/\s+/g, ' ').trim() : '');

/** The reply's JSON: a fenced block first, then the whole reply; an object with criteria before a list. */
function replyJson(reply: string): unknown {
  const fenced = /```(?:json)?\s*\n?([\s\S]*?)```/i.exec(reply);
  for (const text of [fenced?.[1], reply]) {
    if (!text) continue;
    for (const [open, close] of [
      ['{', '}'],
      ['[', ']'],
    ]) {
      const a = text.indexOf(open);
      const b = text.lastIndexOf(close);
      if (a < 0 || b <= a) continue;
      try {
        const parsed: unknown = JSON.parse(text.slice(a, b + 1));
        // A lone criterion object inside a list is not the reply; the list is.
        if (Array.isArray(parsed) || Array.isArray((parsed as { criteria?: unknown })?.criteria))
          return parsed;
      } catch {
        // Try the next form.
      }
    }
  }
  return null;
}

const maxOf = (c: RubricCriterion) =>
  c.points > 0 ? c.points : c.bands.length ? Math.max(...c.bands.map((b) => b.points)) : 0;

/** One sample's scores, in the order the reply gave them; an unreadable reply gives none. */
export function readSample(reply: string, criteria: readonly RubricCriterion[]): SampleScore[] {
  const json = replyJson(reply);
  const list = Array.isArray(json)
    ? json
    : json && typeof json === 'object' && Array.isArray((json as { criteria?: unknown }).criteria)
      ? (json as { criteria: unknown[] }).criteria
      : [];
  const out: SampleScore[] = [];
  for (const raw of list) {
    if (!raw || typeof raw !== 'object') continue;
    const o = raw as Record<string, unknown>;
    const rawKey = [o.criterionId, o.id, o.criterion, o.name].find(
      (v) => typeof v === 'string' || typeof v === 'number',
    );
    const key = flat(String(rawKey ?? ''));
    const k = key.toLowerCase();
    const c =
      criteria.find((_, i) => `c${i + 1}` === k) ??
      criteria.find((x) => x.id === key) ??
      criteria.find((x) => x.name.toLowerCase() === k);
    if (!c || out.some((s) => s.criterionId === c.id)) continue;
    const levelText = flat(o.level ?? o.band);
    const band = c.bands.find((b) => b.label.toLowerCase() === levelText.toLowerCase());
    const max = maxOf(c);
    const num =
      typeof o.points === 'number' ? o.points : typeof o.points === 'string' ? Number(o.points) : NaN;
    let points: number;
    if (typeof o.points !== 'boolean' && o.points !== '' && Number.isFinite(num))
      points = Math.min(max, Math.max(0, one(num)));
    else if (band) points = band.points;
    else continue;
    let level = band?.label ?? levelText;
    if (!band && c.bands.length) {
      const byPoints = [...c.bands].sort((a, b) => b.points - a.points);
      level = (byPoints.find((b) => points >= b.points) ?? byPoints[byPoints.length - 1]).label;
    }
    const quoteList = Array.isArray(o.quotes) ? o.quotes : Array.isArray(o.evidence) ? o.evidence : [];
    out.push({
      criterionId: c.id,
      level,
      points,
      quotes: quoteList.map(flat).filter(Boolean).slice(0, 5),
      reason: flat(o.reason ?? o.missing),
      nextLevel: flat(o.nextLevel ?? o.next_level ?? o.fix),
    });
  }
  return out;
}

/** Both sides of the quote check: the forms a model writes differently made one. */
export function normaliseForQuote(text: string): string {
  return text
    .normalize('NFKC')
    .replace(/\u00ad/g, '')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\\([\\`*_{}[\]()#+\-.!>|~])/g, '$1')
    .replace(/[*_`#>|~]/g, '')
    .replace(/[\u2018\u2019\u201a\u201b\u2032\u00b4]/g, "'")
    .replace(/[\u201c\u201d\u201e\u201f\u00ab\u00bb\u2039\u203a\u2033"]/g, '')
    .replace(/\u2026/g, '...')
    .toLowerCase()
    .replace(/\s[-\u2010-\u2015\u2212]\s/g, ' ')
    .replace(/[-\u2010-\u2015\u2212]\s*/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** Whether every part of the quote (split at "...") is in the work, in order. */
export function quoteVerified(
  quote: string,
  work: string,
  normalisedWork = normaliseForQuote(work),
): boolean {
  const q = normaliseForQuote(quote.trim().replace(/^['"\s]+|['"\s]+$/g, ''));
  const parts = q
    .split('...')
    .map((p) => p.trim())
    .filter(Boolean);
  const joined = parts.join(' ');
  if (joined.length < 10 || joined.split(' ').filter(Boolean).length < 2) return false;
  let from = 0;
  for (const p of parts) {
    const at = normalisedWork.indexOf(p, from);
    if (at < 0) return false;
    from = at + p.length;
  }
  return true;
}

const contentWords =
  /\b(?:content|knowledge|understanding|reasoning|argument\w*|accura\w*|correct\w*|critical\w*|insight\w*|analysis|analyses|analytic\w*|evaluat\w*|interpret\w*)\b/i;

export function estimateCaveats(
  criterion: { name: string; description?: string },
  agreement: { count: number; samples: number },
  verified: number,
): string[] {
  const out: string[] = [];
  if (agreement.count * 3 < agreement.samples * 2) out.push('The samples disagreed on the level.');
  if (verified === 0) out.push('No quote the marker gave was found in your work.');
  if (contentWords.test(`${criterion.name} ${criterion.description ?? ''}`))
    out.push('It is about content or reasoning, which a model cannot check for correctness.');
  return out;
}

function median(values: readonly number[]): number {
  const s = [...values].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return one(s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2);
}

export function combineSamples(
  criteria: readonly RubricCriterion[],
  samples: readonly SampleScore[][],
  work: string,
  outOf: number,
): { criteria: MarkedCriterion[]; total: MarkingTotal } {
  const normalisedWork = normaliseForQuote(work);
  const marked = criteria.map((c): MarkedCriterion => {
    const scored = samples
      .map((s) => s.find((x) => x.criterionId === c.id))
      .filter((x): x is SampleScore => !!x);
    if (!scored.length)
      return {
        id: c.id,
        name: c.name,
        outOf: c.points,
        level: 'Not marked',
        low: 0,
        median: 0,
        high: c.points,
        agreement: 0,
        evidence: [],
        missing: 'No sample scored this criterion.',
        nextLevel: '',
        lowConfidence: true,
        caveats: [],
      };
    const points = scored.map((s) => s.points);
    const levels = new Map<string, SampleScore[]>();
    for (const s of scored) levels.set(s.level, [...(levels.get(s.level) ?? []), s]);
    const avg = (list: SampleScore[]) => list.reduce((n, s) => n + s.points, 0) / list.length;
    let best: [string, SampleScore[]] | null = null;
    for (const entry of levels)
      if (
        !best ||
        entry[1].length > best[1].length ||
        (entry[1].length === best[1].length && avg(entry[1]) < avg(best[1]))
      )
        best = entry;
    const [level, atLevel] = best!;
    const ordered = [...atLevel, ...scored.filter((s) => s.level !== level)];
    const seen = new Set<string>();
    const evidence: Evidence[] = [];
    for (const s of ordered)
      for (const q of s.quotes) {
        const n = normaliseForQuote(q);
        if (seen.has(n) || evidence.length >= 4) continue;
        seen.add(n);
        if (quoteVerified(q, work, normalisedWork)) evidence.push({ quote: q, verified: true });
      }
    const caveats = estimateCaveats(c, { count: atLevel.length, samples: samples.length }, evidence.length);
    return {
      id: c.id,
      name: c.name,
      outOf: c.points,
      low: one(Math.min(...points)),
      median: median(points),
      high: one(Math.max(...points)),
      level,
      agreement: atLevel.length / samples.length,
      evidence,
      missing: ordered.find((s) => s.reason)?.reason ?? scored[0].reason,
      nextLevel: ordered.find((s) => s.nextLevel)?.nextLevel ?? '',
      lowConfidence: caveats.length > 0,
      caveats,
    };
  });
  const totals = samples.map((s) =>
    marked.reduce((n, m) => n + (s.find((x) => x.criterionId === m.id)?.points ?? m.median), 0),
  );
  const unscored = criteria
    .filter((c) => !samples.some((s) => s.some((x) => x.criterionId === c.id)))
    .reduce((n, c) => n + c.points, 0);
  return {
    criteria: marked,
    total: {
      low: one(totals.length ? Math.min(...totals) : 0),
      median: totals.length ? median(totals) : 0,
      high: one((totals.length ? Math.max(...totals) : 0) + unscored),
      outOf,
    },
  };
}
