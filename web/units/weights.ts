// The weights dialog's rules: what each row starts with, whether its text is a weight, and the
// totals of the weights as entered.
import type { Assessment } from '../study/assessments';
import {
  canvasValues,
  fieldEditNote,
  numberText,
  weightInput,
  weightSummary,
} from '../study/assessmentEdits';
import { shortDate } from '../study/dates';

export const byDueThenName = (a: Assessment, b: Assessment) => {
  const x = a.due ? Date.parse(a.due) : Infinity;
  const y = b.due ? Date.parse(b.due) : Infinity;
  return x !== y ? x - y : a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
};

export interface WeightRow {
  assessment: Assessment;
  placeholder: string;
  /** "<due date>" or "No due date", then " · Does not count" and the edit note. */
  detail: string;
  editable: boolean;
}

export function weightRows(assessments: readonly Assessment[], now: Date): WeightRow[] {
  return [...assessments].sort(byDueThenName).map((a) => {
    const canvas = a.manual ? null : canvasValues(a).weight;
    const due = a.due ? new Date(a.due) : null;
    let detail = due && !Number.isNaN(due.getTime()) ? shortDate(due) : 'No due date';
    if (a.excluded) detail += ' · Does not count';
    const note = fieldEditNote(a, 'weight', now);
    if (note) detail += ` · ${note.replace(/\.$/, '')}`;
    return {
      assessment: a,
      placeholder: typeof canvas === 'number' ? numberText(canvas) : '0',
      detail,
      editable: !a.excluded,
    };
  });
}

export const initialWeightInputs = (assessments: readonly Assessment[]): Record<string, string> =>
  Object.fromEntries(assessments.map((a) => [a.id, a.weight === null ? '' : numberText(a.weight)]));

/** True when the text is empty or a number from 0 to 100. */
export const weightTextValid = (a: Assessment, text: string) => weightInput(a, text) !== undefined;

/** The status line and the total for the weights as entered. */
export function enteredWeights(
  assessments: readonly Assessment[],
  inputs: Readonly<Record<string, string>>,
): { status: string; total: string } {
  const entered = assessments.map((a) => {
    const w = inputs[a.id] === undefined ? a.weight : weightInput(a, inputs[a.id]);
    return { ...a, weight: w === undefined ? a.weight : w };
  });
  const summary = weightSummary(entered);
  const total = `${numberText(summary.total)}%`;
  return { status: summary.warning ?? `Weights add to ${total}.`, total };
}

/** The assessments whose weight the student set over the platform's. */
export const ownWeights = (assessments: readonly Assessment[]) =>
  assessments.filter((a) => !a.manual && !!a.edited?.weight);
