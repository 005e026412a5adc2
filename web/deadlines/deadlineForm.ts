// The student's own deadline: the form's fields, their checks and the record they save.
import { isUnitCodeStrict } from '../shell/paths';
import { parseDueInput } from '../study/assessmentEdits';
import type { AssessmentKind, ManualRecord } from '../study/assessments';

export interface DeadlineFields {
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
});

export type DeadlineErrors = Partial<Record<'unit' | 'name' | 'due' | 'weight', string>>;

export function checkDeadline(f: DeadlineFields): {
  errors: DeadlineErrors;
  record: Omit<ManualRecord, 'id'> | null;
} {
  const errors: DeadlineErrors = {};
  const unit = f.unit.trim().toUpperCase();
  if (!unit) errors.unit = 'Which unit is this for?';
  else if (!isUnitCodeStrict(unit)) errors.unit = 'Four letters and four digits, like MERQ3243.';
  const name = f.name.trim();
  if (!name) errors.name = 'Give it a name you will recognise.';
  const due = parseDueInput(f.date, f.time);
  if (due === undefined) errors.due = 'That is not a date and time.';
  let weight: number | null = null;
  if (f.weight.trim() !== '') {
    const n = Number(f.weight);
    if (!Number.isFinite(n) || n < 0 || n > 100) errors.weight = '0 to 100.';
    else weight = n;
  }
  if (Object.keys(errors).length > 0) return { errors, record: null };
  const note = f.note.trim();
  return {
    errors,
    record: { unit, name, kind: f.kind, due: due ?? null, weight, ...(note ? { note } : {}) },
  };
}
