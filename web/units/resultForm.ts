// The add/edit form of a finished unit's result: its fields as typed and the rules they must meet.
import { isUnitCodeStrict } from '../shell/paths';
import type { PastResult } from '../study/assessments/assessments';

export interface ResultForm {
  code: string;
  mark: string;
  credit: string;
  name: string;
  term: string;
}

export type ResultErrors = Partial<Record<keyof ResultForm, string>>;

export type NewResult = Omit<PastResult, 'id'> & { mark: number; credit: number };

export function resultFormOf(past: PastResult | null, term = ''): ResultForm {
  if (!past) return { code: '', mark: '', credit: '6', name: '', term };
  return {
    code: past.code,
    mark: past.mark === null ? '' : String(past.mark),
    credit: past.credit === null ? '6' : String(past.credit),
    name: past.name === past.code ? '' : past.name,
    term: past.term,
  };
}

const numberOf = (text: string): number | null => {
  const t = text.trim();
  if (t === '') return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
};

/** Every rule at once: the errors under the fields, or the result to save. */
export function checkResult(form: ResultForm): { errors: ResultErrors; result: NewResult | null } {
  const errors: ResultErrors = {};
  const code = form.code.trim().toUpperCase();
  if (!isUnitCodeStrict(code)) errors.code = 'Four letters and four digits.';
  const mark = numberOf(form.mark);
  if (mark === null || mark < 0 || mark > 100) errors.mark = '0 to 100.';
  const credit = numberOf(form.credit);
  if (credit === null || credit <= 0 || credit > 48) errors.credit = 'More than 0.';
  const term = form.term.trim();
  if (term === '') errors.term = 'Say which semester it was.';
  if (Object.keys(errors).length > 0) return { errors, result: null };
  return {
    errors,
    result: { code, name: form.name.trim() || code, mark: mark!, credit: credit!, term },
  };
}
