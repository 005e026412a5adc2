// What the assessment pages say about the student's edits, and the form helpers behind them.

import {
  assessmentKind,
  assessmentKindLabels,
  type Assessment,
  type AssessmentKind,
  type OverrideField,
  type OverridePatch,
} from './assessments';
import { isoDate, shortDateYear, timeHHMM } from '../terms/dates';

/** Whole numbers without decimals, others with one. */
export function numberText(n: number): string {
  return Number.isInteger(n) ? String(n) : n.toFixed(1);
}

export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

export function isEdited(a: Assessment, field: OverrideField): boolean {
  return !!a.edited && field in a.edited;
}

export function editedFields(a: Assessment): OverrideField[] {
  return a.edited ? (Object.keys(a.edited) as OverrideField[]) : [];
}

const platformOf = <T>(a: Assessment, field: OverrideField, current: T): T =>
  a.edited?.[field] ? (a.edited[field]!.canvas as T) : current;

export function canvasDue(a: Assessment): string | null {
  return platformOf(a, 'due', a.due);
}

export function canvasMark(a: Assessment): number | string | null {
  return platformOf(a, 'mark', a.mark);
}

export interface CanvasValues {
  name: string;
  weight: number | null;
  mark: number | string | null;
  due: string | null;
  kind: AssessmentKind;
  final: boolean;
  hurdle: boolean;
  excluded: boolean;
}

export function canvasValues(a: Assessment): CanvasValues {
  const name = platformOf(a, 'name', a.name);
  const final = platformOf(a, 'final', a.final ?? false);
  return {
    name,
    weight: platformOf(a, 'weight', a.weight),
    mark: canvasMark(a),
    due: canvasDue(a),
    kind: a.edited?.kind
      ? (a.edited.kind.canvas as AssessmentKind)
      : assessmentKind({ name, group: a.group, final, kind: a.manual ? a.kind : undefined }),
    final,
    hurdle: platformOf(a, 'hurdle', a.hurdle ?? false),
    excluded: platformOf(a, 'excluded', a.excluded ?? false),
  };
}

const fieldWords: Record<OverrideField, string> = {
  name: 'name',
  weight: 'weight',
  mark: 'mark',
  due: 'due date',
  kind: 'type',
  final: 'final exam',
  hurdle: 'hurdle',
  excluded: 'what counts',
};

export function editedFieldsText(a: Assessment): string | null {
  const fields = editedFields(a);
  if (a.manual || fields.length === 0) return null;
  return `Edited by you: ${joinAnd(fields.map((f) => fieldWords[f]))}.`;
}

export function editNoteText(field: OverrideField, canvas: unknown, now: Date, held = false): string {
  switch (field) {
    case 'name':
      return `Edited. Canvas calls it ${String(canvas)}.`;
    case 'weight':
      return typeof canvas === 'number'
        ? `Edited. Canvas says ${numberText(canvas)}%.`
        : 'Edited. Canvas has no weight.';
    case 'mark':
      if (held) return 'Edited. Canvas has released a mark. Open it to see.';
      if (typeof canvas === 'number') return `Edited. Canvas says ${numberText(canvas)}.`;
      if (typeof canvas === 'string' && canvas.trim()) return `Edited. Canvas says ${canvas}.`;
      return 'Edited. Canvas has no mark.';
    case 'due': {
      const date = typeof canvas === 'string' ? new Date(canvas) : null;
      if (!date || Number.isNaN(date.getTime())) return 'Edited. Canvas has no due date.';
      return `Edited. Canvas says ${shortDateYear(date, now)}, ${timeHHMM(date)}.`;
    }
    case 'kind':
      return `Edited. Lumora read it as ${assessmentKindLabels[canvas as AssessmentKind]?.toLowerCase() ?? 'other'}.`;
    case 'final':
      return canvas
        ? 'Edited. Canvas has it as the final exam.'
        : 'Edited. Canvas does not have it as the final exam.';
    case 'hurdle':
      return canvas ? 'Edited. Canvas has it as a hurdle.' : 'Edited. Canvas does not have it as a hurdle.';
    case 'excluded':
      return canvas ? 'Edited. Canvas does not count it.' : 'Edited. Canvas counts it.';
  }
}

export function fieldEditNote(
  a: Assessment,
  field: OverrideField,
  now: Date = new Date(),
  { held = false }: { held?: boolean } = {},
): string | null {
  if (a.manual || !a.edited?.[field]) return null;
  return editNoteText(field, a.edited[field]!.canvas, now, held);
}

// Form helpers.

export interface MarkInput {
  score: string;
  outOf: string;
}

export const emptyMarkInput = (): MarkInput => ({ score: '', outOf: '' });
export const markInputOf = (percent: number | null | undefined): MarkInput =>
  typeof percent === 'number' ? { score: String(percent), outOf: '' } : emptyMarkInput();

const numberOf = (text: string): number => (text.trim() === '' ? NaN : Number(text.trim()));

export function parseMarkInput(
  score: string,
  outOf: string,
): { percent: number | null; error: string | null } {
  if (score.trim() === '') return { percent: null, error: null };
  const s = numberOf(score);
  if (!Number.isFinite(s) || s < 0) return { percent: null, error: 'A mark of 0 or more.' };
  const o = outOf.trim() === '' ? 100 : numberOf(outOf);
  if (!Number.isFinite(o) || o <= 0) return { percent: null, error: 'Out of more than 0.' };
  if (s > o) return { percent: null, error: 'More than it was out of.' };
  return { percent: Math.round((s / o) * 10000) / 100, error: null };
}

/** Null for no date, undefined for a date or time that is not valid, else local ISO text. */
export function parseDueInput(date: string, time: string): string | null | undefined {
  if (date.trim() === '') return null;
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date.trim());
  if (!d) return undefined;
  const t = time.trim() === '' ? ['', '23', '59'] : /^(\d{2}):(\d{2})$/.exec(time.trim());
  if (!t) return undefined;
  const [y, m, day, h, min] = [d[1], d[2], d[3], t[1], t[2]].map(Number);
  if (h > 23 || min > 59) return undefined;
  const local = new Date(y, m - 1, day, h, min);
  if (local.getFullYear() !== y || local.getMonth() !== m - 1 || local.getDate() !== day) return undefined;
  return local.toISOString();
}

export function dueInputOf(due: string | null | undefined): { date: string; time: string } {
  const d = due ? new Date(due) : null;
  if (!d || Number.isNaN(d.getTime())) return { date: '', time: '' };
  return {
    date: isoDate(d),
    time: timeHHMM(d),
  };
}

export interface EditForm {
  name: string;
  weight: number | null;
  mark: number | null;
  due: string | null;
  kind: AssessmentKind;
  final: boolean;
  hurdle: boolean;
  excluded: boolean;
}

export function overridesFromEdit(
  platform: CanvasValues,
  form: EditForm,
  { dateLocked = false }: { dateLocked?: boolean } = {},
): OverridePatch {
  const same = <T>(a: T, b: T) => a === b;
  const patch: OverridePatch = {
    name: same(form.name, platform.name) ? null : form.name,
    weight: form.weight === null || same(form.weight, platform.weight) ? null : form.weight,
    mark: form.mark === null || same<unknown>(form.mark, platform.mark) ? null : form.mark,
    kind: same(form.kind, platform.kind) ? null : form.kind,
    final: same(form.final, platform.final) ? null : form.final,
    hurdle: same(form.hurdle, platform.hurdle) ? null : form.hurdle,
    excluded: same(form.excluded, platform.excluded) ? null : form.excluded,
  };
  if (!dateLocked) {
    const sameDue =
      form.due !== null && platform.due !== null && Date.parse(form.due) === Date.parse(platform.due);
    patch.due = form.due === null || sameDue ? null : form.due;
  }
  return patch;
}

export function flagsOf(a: Assessment) {
  return {
    mark: typeof a.mark === 'number' ? a.mark : null,
    final: a.final ? true : null,
    hurdle: a.hurdle ? true : null,
    excluded: a.excluded ? true : null,
  };
}

const countText = (n: number) => (n === 1 ? '1 assessment' : `${n} assessments`);
const positive = (w: number | null): w is number => typeof w === 'number' && w > 0;

export interface WeightSummary {
  total: number;
  unweighted: Assessment[];
  excluded: Assessment[];
  warning: string | null;
}

export function weightSummary(assessments: readonly Assessment[]): WeightSummary {
  const counted = assessments.filter((a) => !a.excluded);
  const excluded = assessments.filter((a) => a.excluded);
  const total =
    Math.round(counted.reduce((sum, a) => sum + (positive(a.weight) ? a.weight : 0), 0) * 10) / 10;
  const unweighted = counted.filter((a) => !positive(a.weight));
  const n = unweighted.length;
  let note: string | null = null;
  if (n > 0)
    note = unweighted.every((a) => !a.edited)
      ? `Canvas left ${countText(n)} without a weight.`
      : `${countText(n)} ${n === 1 ? 'has' : 'have'} no weight.`;
  let warning: string | null = null;
  const tail = note ? ` ${note}` : '';
  if (total > 100) warning = `Weights add to ${numberText(total)}%. They should add to 100%.${tail}`;
  else if (total < 100) warning = `Weights add to ${numberText(total)}%.${tail}`;
  else if (note)
    warning = `${note.slice(0, -1)}, so ${n === 1 ? 'it does' : 'they do'} not count towards the mark.`;
  return { total, unweighted, excluded, warning };
}

/** The weight a typed text means: empty is the platform's; undefined when it is not 0 to 100. */
export function weightInput(a: Assessment, text: string): number | null | undefined {
  if (text.trim() === '') return a.manual ? null : canvasValues(a).weight;
  const n = Number(text.trim());
  return Number.isFinite(n) && n >= 0 && n <= 100 ? n : undefined;
}

export function weightOverrides(
  assessments: readonly Assessment[],
  inputs: Readonly<Record<string, string>>,
): Record<string, OverridePatch> {
  const patches: Record<string, OverridePatch> = {};
  for (const a of assessments) {
    const text = inputs[a.id];
    if (text === undefined) continue;
    const weight = weightInput(a, text);
    if (weight === undefined || weight === a.weight) continue;
    if (a.manual) patches[a.id] = { weight };
    else patches[a.id] = { weight: text.trim() === '' || weight === canvasValues(a).weight ? null : weight };
  }
  return patches;
}

export function editedMarksNote(
  units: readonly { code: string; score?: number | null; scoreFromEdits?: boolean }[],
): string | null {
  const codes = units
    .filter((u) => u.scoreFromEdits && typeof u.score === 'number' && Number.isFinite(u.score))
    .map((u) => u.code);
  return codes.length ? `From your edited marks in ${joinAnd(codes)}.` : null;
}
