// The one rubric record that learning-platform rubrics, pasted text, extracted files and hand-made
// rubrics all become, and the normalising every one of them goes through.

export type RubricSource = 'canvas' | 'pasted' | 'extracted' | 'manual';

export interface RubricBand {
  label: string;
  points: number;
  description: string;
}

export interface RubricCriterion {
  id: string;
  name: string;
  description?: string;
  points: number;
  bands: RubricBand[];
}

export interface Rubric {
  source: RubricSource;
  unit: string;
  assessmentId?: string;
  totalPoints: number;
  criteria: RubricCriterion[];
}

const sources: readonly RubricSource[] = ['canvas', 'pasted', 'extracted', 'manual'];

const named: Record<string, string> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
  ensp: '\u2002',
  emsp: '\u2003',
  thinsp: '\u2009',
  ndash: '\u2013',
  mdash: '\u2014',
  hellip: '\u2026',
  lsquo: '\u2018',
  rsquo: '\u2019',
  ldquo: '\u201c',
  rdquo: '\u201d',
  bull: '\u2022',
  middot: '\u00b7',
  deg: '\u00b0',
  times: '\u00d7',
  frac12: '\u00bd',
  eacute: '\u00e9',
};

function codePoint(n: number): string {
  return n < 32 || n > 0x10ffff ? ' ' : String.fromCodePoint(n);
}

/** Rubric text: tags out, character references decoded, whitespace and controls as one space. */
export function cleanText(value: unknown): string {
  if (value == null) return '';
  const s = typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
  return s
    .replace(/<[^>]*>/g, ' ')
    .replace(/&(?:#(\d+)|#[xX]([0-9a-fA-F]+)|([A-Za-z][A-Za-z0-9]*));/g, (whole, dec, hex, name) => {
      if (dec !== undefined) return codePoint(Number(dec));
      if (hex !== undefined) return codePoint(parseInt(hex, 16));
      const known = named[String(name).toLowerCase()];
      return known ?? whole;
    })
    .replace(/[\s\u0000-\u001f\u007f-\u009f]+/g, ' ')
    .trim();
}

export const round4 = (n: number): number => {
  const r = Math.round(n * 10000) / 10000;
  return Object.is(r, -0) ? 0 : r;
};

/** A finite number, or a text such as "1,000" or "-2.5"; rounded to four places; else null. */
export function rubricNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? round4(value) : null;
  if (typeof value !== 'string') return null;
  const s = value.trim().replace(/,/g, '');
  return /^[+-]?\d+(?:\.\d+)?$/.test(s) ? round4(Number(s)) : null;
}

/** A number as the rubric writes it: no trailing zeros, "0" for a non-number. */
export function formatPoints(value: unknown): string {
  const n = rubricNumber(value);
  return n === null ? '0' : String(n);
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export interface NormaliseOptions {
  source?: unknown;
  unit?: unknown;
  assessmentId?: unknown;
  totalPoints?: unknown;
}

function criterionIdOf(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return cleanText(value).replace(/\s+/g, '');
}

/** Establishes the rubric's invariants; the options win over what the record says. */
export function normaliseRubric(input: unknown, options: NormaliseOptions = {}): Rubric {
  const r = isRecord(input) ? input : {};
  const sourceText = options.source ?? r.source;
  const source = sources.includes(sourceText as RubricSource) ? (sourceText as RubricSource) : 'manual';
  const unit = cleanText(options.unit ?? r.unit);
  const assessmentId = cleanText(options.assessmentId ?? r.assessmentId);
  const used = new Set<string>();
  const criteria = (Array.isArray(r.criteria) ? r.criteria : []).filter(isRecord).map((c, i) => {
    const bands = (Array.isArray(c.bands) ? c.bands : [])
      .filter(isRecord)
      .map((b, j) => ({
        label: cleanText(b.label) || `Band ${j + 1}`,
        points: rubricNumber(b.points) ?? 0,
        description: cleanText(b.description),
      }))
      .map((band, j) => ({ band, j }))
      .sort((a, b) => b.band.points - a.band.points || a.j - b.j)
      .map(({ band }) => band);
    let id = criterionIdOf(c.id) || `c${i + 1}`;
    if (used.has(id)) {
      let n = 2;
      while (used.has(`${id}-${n}`)) n++;
      id = `${id}-${n}`;
    }
    used.add(id);
    const description = cleanText(c.description);
    const criterion: RubricCriterion = {
      id,
      name: cleanText(c.name) || `Criterion ${i + 1}`,
      points: rubricNumber(c.points) ?? bands[0]?.points ?? 0,
      bands,
    };
    if (description) criterion.description = description;
    return criterion;
  });
  const given = rubricNumber(options.totalPoints) ?? rubricNumber(r.totalPoints);
  return {
    source,
    unit,
    ...(assessmentId ? { assessmentId } : {}),
    totalPoints: given ?? round4(criteria.reduce((sum, c) => sum + c.points, 0)),
    criteria,
  };
}

const unitCode = /\b[A-Z]{4}\d{4}\b/;
const fiveDigits = /(?<![A-Za-z0-9/=.#&?:-])\d{5}(?![\d.])/;

/** The unit code in a text: four letters and four digits, else five digits standing alone. */
export function findUnitCodeIn(text: string): string | null {
  const upper = text.toUpperCase();
  return unitCode.exec(upper)?.[0] ?? fiveDigits.exec(upper)?.[0] ?? null;
}

const firstOf = (r: Record<string, unknown>, ...keys: string[]): unknown => {
  for (const k of keys) if (r[k] !== undefined && r[k] !== null) return r[k];
  return undefined;
};

/** A learning-platform assignment's rubric as a rubric record. */
export function rubricFromCanvasAssignment(
  assignment: unknown,
  options: { source?: RubricSource; unit?: string; assessmentId?: string } = {},
): Rubric {
  const a = isRecord(assignment) ? assignment : {};
  const settingsValue = firstOf(a, 'rubric_settings', 'rubricSettings');
  const settings = isRecord(settingsValue) ? settingsValue : {};
  const criteria = (Array.isArray(a.rubric) ? a.rubric : []).filter(isRecord).map((c) => {
    const bands = (Array.isArray(c.ratings) ? c.ratings : []).filter(isRecord).map((b) => ({
      label: b.description,
      description: b.long_description,
      points: b.points,
    }));
    const top = bands.reduce<number | null>((best, b) => {
      const p = rubricNumber(b.points);
      return p !== null && (best === null || p > best) ? p : best;
    }, null);
    return {
      id: c.id,
      name: c.description,
      description: c.long_description,
      points: rubricNumber(c.points) ?? top,
      bands,
    };
  });
  const total =
    rubricNumber(settings.points_possible) ?? rubricNumber(firstOf(a, 'points_possible', 'pointsPossible'));
  let assessmentId = options.assessmentId;
  if (!assessmentId) {
    const course = firstOf(a, 'course_id', 'courseId');
    const id = firstOf(a, 'id', 'assignmentId');
    if (id !== undefined)
      assessmentId = course !== undefined ? `${String(course)}:${String(id)}` : String(id);
  }
  let unit = options.unit;
  if (unit === undefined) {
    for (const v of [
      a.course_code,
      a.courseCode,
      a.name,
      a.assignmentName,
      settings.title,
      a.html_url,
      a.htmlUrl,
    ]) {
      const found = typeof v === 'string' ? findUnitCodeIn(v) : null;
      if (found) {
        unit = found;
        break;
      }
    }
  }
  return normaliseRubric(
    { criteria, totalPoints: total },
    { source: options.source ?? 'canvas', unit: unit ?? '', assessmentId },
  );
}

export { isRecord };
