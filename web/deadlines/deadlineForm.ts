// The Deadlines page's forms: the student's own deadline, a correction of what the platform says,
// and a mark. Each form's fields, their checks and what saving writes.
import { isUnitCodeStrict } from '../shell/paths';
import {
  canvasValues,
  dueInputOf,
  editNoteText,
  markInputOf,
  numberText,
  overridesFromEdit,
  parseDueInput,
  parseMarkInput,
  type CanvasValues,
  type MarkInput,
} from '../study/assessments/assessmentEdits';
import {
  assessmentKind,
  type Assessment,
  type AssessmentKind,
  type ManualRecord,
  type OverridePatch,
} from '../study/assessments/assessments';

// Shared inputs.

export type MarkFields = MarkInput;

/** The line under the mark input: the error, else the hint, else what the mark comes to. */
export function markLine(m: MarkFields, { error, hint }: { error?: string | null; hint?: string | null }) {
  if (error) return error;
  if (hint) return hint;
  const { percent, error: invalid } = parseMarkInput(m.score, m.outOf);
  if (!invalid && percent !== null && m.outOf.trim() !== '') return `That is ${numberText(percent)}%.`;
  return 'Out of 100 unless you fill the second box.';
}

/** A due time from the fields; a time with no date is not one, rather than no date at all. */
export function dueOfFields(date: string, time: string): string | null | undefined {
  if (date.trim() === '' && time.trim() !== '') return undefined;
  return parseDueInput(date, time);
}

/** The line under a date and time input. */
export function dateLine(date: string, time: string, hint?: string | null) {
  if (dueOfFields(date, time) === undefined) return 'That is not a date and time.';
  return hint || 'No time means 23:59, as Canvas does.';
}

export interface Flags {
  final: boolean;
  hurdle: boolean;
  excluded: boolean;
}

export const flagTexts: Record<keyof Flags, { label: string; hint: string }> = {
  final: { label: 'This is the final exam', hint: 'The grade planner solves for it.' },
  hurdle: {
    label: 'It has a hurdle',
    hint: 'A minimum mark to pass, whatever the total. The planner holds you to 50.',
  },
  excluded: { label: "Doesn't count towards my mark", hint: 'Stays in your lists, leaves every average.' },
};

const weightOf = (text: string): number | null | undefined => {
  if (text.trim() === '') return null;
  const n = Number(text.trim());
  return Number.isFinite(n) && n >= 0 && n <= 100 ? n : undefined;
};

/** A mark's fields as the forms open with it; a grade text opens empty. */
export const markFieldsOf = (a: Assessment): MarkFields =>
  markInputOf(typeof a.mark === 'number' ? a.mark : null);

// The student's own deadline.

export interface DeadlineFields extends MarkFields, Flags {
  unit: string;
  name: string;
  kind: AssessmentKind;
  date: string;
  time: string;
  weight: string;
  note: string;
}

export const emptyDeadlineFields = (): DeadlineFields => ({
  unit: '',
  name: '',
  kind: 'assignment',
  date: '',
  time: '',
  weight: '',
  note: '',
  score: '',
  outOf: '',
  final: false,
  hurdle: false,
  excluded: false,
});

/** The form filled from one of the student's own assessments. */
export function deadlineFieldsOf(a: Assessment): DeadlineFields {
  return {
    unit: a.unit,
    name: a.name,
    kind: assessmentKind(a),
    ...dueInputOf(a.due),
    weight: a.weight === null ? '' : String(a.weight),
    note: a.note ?? '',
    ...markFieldsOf(a),
    final: !!a.final,
    hurdle: !!a.hurdle,
    excluded: !!a.excluded,
  };
}

export type DeadlineErrors = Partial<Record<'unit' | 'name' | 'due' | 'weight' | 'mark', string>>;

export interface DeadlineSave {
  record: Omit<ManualRecord, 'id'>;
  /** What editing writes besides the record: the mark and the flags. */
  overrides: OverridePatch;
}

export function checkDeadline(
  f: DeadlineFields,
  { editing = false }: { editing?: boolean } = {},
): { errors: DeadlineErrors; record: Omit<ManualRecord, 'id'> | null; save: DeadlineSave | null } {
  const errors: DeadlineErrors = {};
  const unit = f.unit.trim().toUpperCase();
  if (!unit) errors.unit = 'Which unit is this for?';
  else if (!isUnitCodeStrict(unit)) errors.unit = 'Four letters and four digits, like MERQ3243.';
  const name = f.name.trim();
  if (!name) errors.name = 'Give it a name you will recognise.';
  const due = dueOfFields(f.date, f.time);
  if (due === undefined) errors.due = 'That is not a date and time.';
  const weight = weightOf(f.weight);
  if (weight === undefined) errors.weight = '0 to 100.';
  const mark = editing ? parseMarkInput(f.score, f.outOf) : { percent: null, error: null };
  if (mark.error) errors.mark = mark.error;
  if (Object.keys(errors).length > 0) return { errors, record: null, save: null };
  const note = f.note.trim();
  const record = {
    unit,
    name,
    kind: f.kind,
    due: due ?? null,
    weight: weight ?? null,
    ...(note ? { note } : {}),
  };
  const overrides: OverridePatch = editing
    ? {
        mark: mark.percent,
        final: f.final ? true : null,
        hurdle: f.hurdle ? true : null,
        excluded: f.excluded ? true : null,
      }
    : {};
  return { errors, record, save: { record, overrides } };
}

// A correction of a platform assessment.

export interface EditFields extends MarkFields, Flags {
  name: string;
  weight: string;
  date: string;
  time: string;
  kind: AssessmentKind;
}

export type EditField = 'name' | 'weight' | 'mark' | 'due' | 'kind' | keyof Flags;

export function editFieldsOf(a: Assessment): EditFields {
  return {
    name: a.name,
    weight: a.weight === null ? '' : String(a.weight),
    ...markFieldsOf(a),
    ...dueInputOf(a.due),
    kind: assessmentKind(a),
    final: !!a.final,
    hurdle: !!a.hurdle,
    excluded: !!a.excluded,
  };
}

const sameDue = (a: string | null | undefined, b: string | null) =>
  (a ?? null) === null || b === null ? (a ?? null) === b : Date.parse(a!) === Date.parse(b);

/** Whether a field of the form says something other than the platform. */
export function differs(platform: CanvasValues, f: EditFields, field: EditField): boolean {
  switch (field) {
    case 'name':
      return f.name.trim() !== platform.name;
    case 'weight': {
      const w = weightOf(f.weight);
      return w !== undefined && w !== null && w !== platform.weight;
    }
    case 'mark': {
      const { percent, error } = parseMarkInput(f.score, f.outOf);
      return !error && percent !== null && percent !== platform.mark;
    }
    case 'due': {
      const due = dueOfFields(f.date, f.time);
      return due !== undefined && due !== null && !sameDue(due, platform.due);
    }
    default:
      return f[field] !== platform[field];
  }
}

/** The form's fields with one put back to what the platform says. */
export function resetField(platform: CanvasValues, f: EditFields, field: EditField): EditFields {
  switch (field) {
    case 'name':
      return { ...f, name: platform.name };
    case 'weight':
      return { ...f, weight: platform.weight === null ? '' : String(platform.weight) };
    case 'mark':
      return {
        ...f,
        ...(typeof platform.mark === 'number'
          ? { score: String(platform.mark), outOf: '' }
          : { score: '', outOf: '' }),
      };
    case 'due':
      return { ...f, ...dueInputOf(platform.due) };
    default:
      return { ...f, [field]: platform[field] };
  }
}

/** The edit note under a field that differs from the platform. */
export function editNote(platform: CanvasValues, field: EditField, now: Date, held = false): string {
  return editNoteText(field, platform[field], now, held);
}

export type EditErrors = Partial<Record<'name' | 'weight' | 'mark' | 'due', string>>;

export function checkEdit(
  a: Assessment,
  f: EditFields,
  { dateLocked = false, markLocked = false }: { dateLocked?: boolean; markLocked?: boolean } = {},
): { errors: EditErrors; patch: OverridePatch | null } {
  const errors: EditErrors = {};
  const name = f.name.trim();
  if (!name) errors.name = 'Give it a name you will recognise.';
  const weight = weightOf(f.weight);
  if (weight === undefined) errors.weight = '0 to 100.';
  const mark = markLocked ? { percent: null, error: null } : parseMarkInput(f.score, f.outOf);
  if (mark.error) errors.mark = mark.error;
  const due = dateLocked ? null : dueOfFields(f.date, f.time);
  if (due === undefined) errors.due = 'That is not a date and time.';
  if (Object.keys(errors).length > 0) return { errors, patch: null };
  const platform = canvasValues(a);
  const patch = overridesFromEdit(
    platform,
    {
      name,
      weight: weight ?? null,
      mark: mark.percent,
      due: due ?? null,
      kind: f.kind,
      final: f.final,
      hurdle: f.hurdle,
      excluded: f.excluded,
    },
    { dateLocked },
  );
  // A held mark stays as it is: the student has not seen it yet.
  if (markLocked) delete patch.mark;
  return { errors, patch };
}

// A mark.

export function checkMark(m: MarkFields): { error: string | null; percent: number | null } {
  return parseMarkInput(m.score, m.outOf);
}

/** Whether the assessment holds a mark the student typed. */
export function hasTypedMark(a: Assessment): boolean {
  return a.manual ? typeof a.mark === 'number' : !!a.edited?.mark;
}
