// The study data's records and the rules that merge the platform's assessments with the
// student's own edits and items. Edits are kept apart from the platform's values, so each can be
// shown next to what the platform says and undone.

import type { AssessmentStatus } from '../../ui';
import type { CanvasAssessment } from '../../platform/canvasSync';

export type AssessmentKind = 'exam' | 'quiz' | 'assignment' | 'participation' | 'other';
export const assessmentKinds: readonly AssessmentKind[] = [
  'exam',
  'quiz',
  'assignment',
  'participation',
  'other',
];
export const assessmentKindLabels: Record<AssessmentKind, string> = {
  exam: 'Exam',
  quiz: 'Quiz',
  assignment: 'Assignment',
  participation: 'Participation',
  other: 'Other',
};
export const assessmentKindPlurals: Record<AssessmentKind, string> = {
  exam: 'Exams',
  quiz: 'Quizzes',
  assignment: 'Assignments',
  participation: 'Participation',
  other: 'Other',
};

export interface AssessmentOverride {
  name?: string;
  weight?: number;
  mark?: number;
  due?: string;
  kind?: AssessmentKind;
  final?: boolean;
  hurdle?: boolean;
  excluded?: boolean;
}
export type OverrideField = keyof AssessmentOverride;
export const overrideFields: readonly OverrideField[] = [
  'name',
  'weight',
  'mark',
  'due',
  'kind',
  'final',
  'hurdle',
  'excluded',
];
/** A patch: null takes a field back to the platform's value, an absent field leaves it. */
export type OverridePatch = { [K in OverrideField]?: AssessmentOverride[K] | null };

export type Edited = { [K in OverrideField]?: { canvas: unknown } };

export interface Assessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  dueText?: string;
  weight: number | null;
  group?: string;
  groupWork?: true;
  status: AssessmentStatus;
  mark: number | string | null;
  url?: string;
  /** The AI-use rule as a short code; "na" until known. */
  ai: string;
  kind?: AssessmentKind;
  note?: string;
  manual?: true;
  final?: boolean;
  hurdle?: boolean;
  excluded?: boolean;
  edited?: Edited;
}

/** A manual assessment as the add form stores it. */
export interface ManualRecord {
  id: string;
  unit: string;
  name: string;
  weight: number | null;
  due: string | null;
  kind?: AssessmentKind;
  note?: string;
}

export interface PastResult {
  id: string;
  code: string;
  mark: number | string | null;
  credit: number | null;
  term: string;
  name: string;
}

export interface NotMine {
  ids: string[];
  streams: Record<string, string[]>;
  answered: string[];
}
export const emptyNotMine = (): NotMine => ({ ids: [], streams: {}, answered: [] });

const statuses: readonly AssessmentStatus[] = ['todo', 'doing', 'submitted', 'marked'];
export const isStatus = (v: unknown): v is AssessmentStatus => statuses.includes(v as AssessmentStatus);
export const isKind = (v: unknown): v is AssessmentKind => assessmentKinds.includes(v as AssessmentKind);
const isPercent = (v: unknown): v is number =>
  typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 100;
const isDateText = (v: unknown): v is string => typeof v === 'string' && !Number.isNaN(Date.parse(v));

const fieldRules: Record<OverrideField, (v: unknown) => unknown | undefined> = {
  name: (v) => (typeof v === 'string' && v.trim() ? v.trim() : undefined),
  weight: (v) => (isPercent(v) ? v : undefined),
  mark: (v) => (isPercent(v) ? v : undefined),
  due: (v) => (isDateText(v) ? v : undefined),
  kind: (v) => (isKind(v) ? v : undefined),
  final: (v) => (typeof v === 'boolean' ? v : undefined),
  hurdle: (v) => (typeof v === 'boolean' ? v : undefined),
  excluded: (v) => (typeof v === 'boolean' ? v : undefined),
};

/** The valid fields of a stored override, or null when none is left. */
export function cleanOverride(raw: unknown): AssessmentOverride | null {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null;
  const out: Record<string, unknown> = {};
  for (const field of overrideFields) {
    const value = fieldRules[field]((raw as Record<string, unknown>)[field]);
    if (value !== undefined) out[field] = value;
  }
  return Object.keys(out).length > 0 ? (out as AssessmentOverride) : null;
}

export function cleanOverrides(raw: unknown): Record<string, AssessmentOverride> {
  const out: Record<string, AssessmentOverride> = {};
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return out;
  for (const [id, entry] of Object.entries(raw)) {
    const clean = cleanOverride(entry);
    if (clean) out[id] = clean;
  }
  return out;
}

/** Applies a patch; invalid values are ignored, and an override left empty is null. */
export function patchOverride(
  current: AssessmentOverride | null | undefined,
  patch: OverridePatch,
): AssessmentOverride | null {
  const next: Record<string, unknown> = { ...(current ?? {}) };
  for (const field of overrideFields) {
    if (!(field in patch)) continue;
    const value = patch[field];
    if (value === null) delete next[field];
    else {
      const clean = fieldRules[field](value);
      if (clean !== undefined) next[field] = clean;
    }
  }
  return cleanOverride(next);
}

const kindPatterns: [AssessmentKind, RegExp][] = [
  ['exam', /\b(?:exam|final|midterm|mid-?sem|in-?semester test)\b/i],
  ['quiz', /\b(?:quiz|quizzes|mcq|multiple choice|weekly test)\b/i],
  [
    'participation',
    /\b(?:participation|attendance|tutorial|workshop|seminar|lab|prac|engagement|contribution)\b/i,
  ],
  // "assign" is the stem of assignment(s), so it alone is not held to a whole word.
  [
    'assignment',
    /\b(?:assign\w*|essay|report|project|presentation|portfolio|case study|problem set|submission|paper|poster|draft)\b/i,
  ],
];

export function assessmentKind(
  a: Pick<Assessment, 'name'> & Partial<Pick<Assessment, 'kind' | 'final' | 'group'>>,
): AssessmentKind {
  if (a.kind) return a.kind;
  if (a.final) return 'exam';
  const text = `${a.group ?? ''} ${a.name}`;
  for (const [kind, pattern] of kindPatterns) if (pattern.test(text)) return kind;
  return 'other';
}

const sameInstant = (a: unknown, b: unknown) =>
  typeof a === 'string' && typeof b === 'string' && Date.parse(a) === Date.parse(b);

/** The record with the student's override applied and each differing field noted. */
export function applyOverride(base: Assessment, override: AssessmentOverride | null | undefined): Assessment {
  if (!override) return base;
  const out: Assessment = { ...base };
  const edited: Edited = {};
  const platform: Record<OverrideField, unknown> = {
    name: base.name,
    weight: base.weight,
    mark: base.mark,
    due: base.due,
    kind: assessmentKind(base),
    final: base.final ?? false,
    hurdle: base.hurdle ?? false,
    excluded: base.excluded ?? false,
  };
  for (const field of overrideFields) {
    const value = override[field];
    if (value === undefined) continue;
    (out as unknown as Record<string, unknown>)[field] = value;
    const same = field === 'due' ? sameInstant(value, platform.due) : value === platform[field];
    if (!same) edited[field] = { canvas: platform[field] };
  }
  if (override.mark !== undefined) out.status = 'marked';
  if (override.due !== undefined) delete out.dueText;
  if (Object.keys(edited).length > 0) out.edited = edited;
  return out;
}

export function platformAssessment(a: CanvasAssessment): Assessment {
  return { ...a, ai: 'na' };
}

export function manualAssessment(m: ManualRecord): Assessment {
  const a: Assessment = {
    id: m.id,
    unit: m.unit,
    name: m.name,
    weight: m.weight,
    due: m.due,
    kind: m.kind,
    note: m.note,
    ai: 'na',
    status: 'todo',
    mark: null,
    manual: true,
  };
  if (!m.due) a.dueText = 'No due date';
  if (a.kind === undefined) delete a.kind;
  if (a.note === undefined) delete a.note;
  return a;
}

/** The prefix and ":", then the time in base 36 and six random base-36 characters. */
export function newItemId(prefix: 'manual' | 'past' | 'r', now: number = Date.now()): string {
  let tail = '';
  for (let i = 0; i < 6; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `${prefix}:${now.toString(36)}${tail}`;
}

// Cross-listed units: one code taught with others, some assessments belonging to the others.

const codeRun = /\b([A-Z]{4}) ?(\d{4})(?!\d)((?:\s*\/\s*(?:[A-Z]{4} ?)?\d{4}\b)*)/g;

/** Codes an assessment's name mentions; "ABCD1001/2001" names ABCD1001 and ABCD2001. */
export function mentionedCodes(name: string): string[] {
  const codes: string[] = [];
  for (const m of name.toUpperCase().matchAll(codeRun)) {
    codes.push(m[1] + m[2]);
    for (const more of m[3].matchAll(/([A-Z]{4})? ?(\d{4})/g)) codes.push((more[1] ?? m[1]) + more[2]);
  }
  return codes;
}

/** Mentioned codes of the unit's own letters and level. */
export function streamCodes(a: Pick<Assessment, 'name'>, unit: string): string[] {
  const code = unit.toUpperCase();
  if (!/^[A-Z]{4}\d{4}$/.test(code)) return [];
  const prefix = code.slice(0, 5);
  return [...new Set(mentionedCodes(a.name).filter((c) => c.startsWith(prefix)))];
}

export function isNotMine(a: Pick<Assessment, 'id' | 'name' | 'unit'>, notMine: NotMine): boolean {
  if (notMine.ids.includes(a.id)) return true;
  const hidden = notMine.streams[a.unit];
  if (!hidden || hidden.length === 0) return false;
  const codes = streamCodes(a, a.unit);
  return codes.length > 0 && codes.every((c) => hidden.includes(c));
}

export interface CrossListQuestion {
  unit: string;
  others: string[];
  count: number;
}

export function crossListQuestions(
  assessments: readonly Pick<Assessment, 'name' | 'unit'>[],
  notMine: NotMine,
): CrossListQuestion[] {
  const byUnit = new Map<string, { others: Set<string>; count: number }>();
  for (const a of assessments) {
    if (notMine.answered.includes(a.unit)) continue;
    const codes = streamCodes(a, a.unit);
    if (codes.length === 0 || codes.includes(a.unit)) continue;
    const entry = byUnit.get(a.unit) ?? { others: new Set<string>(), count: 0 };
    for (const c of codes) if (c !== a.unit) entry.others.add(c);
    entry.count += 1;
    byUnit.set(a.unit, entry);
  }
  return [...byUnit.entries()]
    .map(([unit, { others, count }]) => ({ unit, others: [...others].sort(), count }))
    .sort((x, y) => (x.unit < y.unit ? -1 : x.unit > y.unit ? 1 : 0));
}

// Marks.

export interface MarkStanding {
  banked: number;
  markedW: number;
  pendingW: number;
  remainingW: number;
}

export function unitMarkStanding(assessments: readonly Assessment[], unit: string): MarkStanding {
  let banked = 0;
  let markedW = 0;
  let pendingW = 0;
  for (const a of assessments) {
    if (a.unit !== unit || a.excluded || typeof a.weight !== 'number' || a.weight === 0) continue;
    if (typeof a.mark === 'number') {
      banked += (a.mark * a.weight) / 100;
      markedW += a.weight;
    } else pendingW += a.weight;
  }
  return { banked, markedW, pendingW, remainingW: Math.max(0, 100 - markedW) };
}

export function unitAverageSoFar(assessments: readonly Assessment[], unit: string): number | null {
  const { banked, markedW } = unitMarkStanding(assessments, unit);
  return markedW === 0 ? null : (banked / markedW) * 100;
}

export function statusLockText(
  platformStatus: AssessmentStatus,
  override: AssessmentOverride | null | undefined,
): string | null {
  if (override?.mark !== undefined) return 'It has a mark you typed. Clear the mark to move it.';
  if (platformStatus === 'marked') return 'Canvas has marked it, so it stays in Marked.';
  if (platformStatus === 'submitted') return 'Canvas has it as submitted, so it stays there.';
  return null;
}
