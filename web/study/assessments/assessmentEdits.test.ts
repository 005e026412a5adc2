import { describe, expect, test } from 'vitest';
import type { Assessment } from './assessments';
import {
  canvasValues,
  editedFieldsText,
  editedMarksNote,
  editNoteText,
  fieldEditNote,
  overridesFromEdit,
  parseDueInput,
  parseMarkInput,
  weightOverrides,
  weightSummary,
} from './assessmentEdits';

const base = (extra: Partial<Assessment> = {}): Assessment => ({
  id: '1:1',
  unit: 'COMP1000',
  name: 'Essay',
  due: null,
  weight: 20,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...extra,
});

const now = new Date(2026, 3, 15, 9, 0);

test.each([
  ['name', 'Essay one', false, 'Edited. Canvas calls it Essay one.'],
  ['weight', null, false, 'Edited. Canvas has no weight.'],
  ['weight', 7.25, false, 'Edited. Canvas says 7.3%.'],
  ['mark', 88, false, 'Edited. Canvas says 88.'],
  ['mark', 'HD', false, 'Edited. Canvas says HD.'],
  ['mark', null, false, 'Edited. Canvas has no mark.'],
  ['mark', 88, true, 'Edited. Canvas has released a mark. Open it to see.'],
  ['due', new Date(2026, 4, 1, 13, 5).toISOString(), false, 'Edited. Canvas says Fri 1 May, 13:05.'],
  ['due', new Date(2027, 0, 4, 9, 0).toISOString(), false, 'Edited. Canvas says Mon 4 Jan 2027, 09:00.'],
  ['due', null, false, 'Edited. Canvas has no due date.'],
  ['kind', 'quiz', false, 'Edited. Lumora read it as quiz.'],
  ['final', true, false, 'Edited. Canvas has it as the final exam.'],
  ['final', false, false, 'Edited. Canvas does not have it as the final exam.'],
  ['hurdle', false, false, 'Edited. Canvas does not have it as a hurdle.'],
  ['excluded', false, false, 'Edited. Canvas counts it.'],
  ['excluded', true, false, 'Edited. Canvas does not count it.'],
] as const)('the %s note for %j (held %s) reads %j', (field, canvas, held, text) => {
  expect(editNoteText(field, canvas, now, held)).toBe(text);
});

test('edit notes and the edited list only show for platform assessments with edits', () => {
  const edited = base({
    weight: 30,
    edited: { weight: { canvas: 20 }, due: { canvas: null }, excluded: { canvas: false } },
  });
  expect(editedFieldsText(edited)).toBe('Edited by you: weight, due date and what counts.');
  expect(editedFieldsText(base())).toBeNull();
  expect(editedFieldsText({ ...edited, manual: true })).toBeNull();
  expect(fieldEditNote(edited, 'weight', now)).toBe('Edited. Canvas says 20%.');
  expect(fieldEditNote(edited, 'name', now)).toBeNull();
  expect(canvasValues(edited)).toMatchObject({ weight: 20, due: null, excluded: false, kind: 'assignment' });
});

test.each([
  ['', '', null, null],
  ['17', '20', 85, null],
  ['2', '3', 66.67, null],
  ['75', '', 75, null],
  ['-1', '', null, 'A mark of 0 or more.'],
  ['abc', '', null, 'A mark of 0 or more.'],
  ['5', '0', null, 'Out of more than 0.'],
  ['21', '20', null, 'More than it was out of.'],
])('the mark %j out of %j is %j (%j)', (score, outOf, percent, error) => {
  expect(parseMarkInput(score, outOf)).toEqual({ percent, error });
});

test.each([
  ['', '', null],
  ['2026-05-01', '', new Date(2026, 4, 1, 23, 59).toISOString()],
  ['2026-05-01', '09:30', new Date(2026, 4, 1, 9, 30).toISOString()],
  ['2026-05-01', '24:00', undefined],
  ['2026-02-31', '', undefined],
  ['1/5/2026', '', undefined],
  ['2026-05-01', '9:30', undefined],
])('the due input %j %j is %j', (date, time, due) => {
  expect(parseDueInput(date, time)).toBe(due);
});

test('an edit form gives a patch of only the fields that differ', () => {
  const platform = canvasValues(base({ due: '2026-05-01T13:59:00.000Z' }));
  const form = { ...platform, weight: 25, mark: null, due: '2026-05-01T23:59:00+10:00', hurdle: true };
  expect(overridesFromEdit(platform, form)).toEqual({
    name: null,
    weight: 25,
    mark: null,
    kind: null,
    final: null,
    hurdle: true,
    excluded: null,
    due: null,
  });
  expect(overridesFromEdit(platform, form, { dateLocked: true })).not.toHaveProperty('due');
  expect(overridesFromEdit(platform, { ...form, due: '2026-05-08T00:00:00Z' }).due).toBe(
    '2026-05-08T00:00:00Z',
  );
});

describe('weightSummary', () => {
  test.each([
    [[60, 40], null],
    [[60, 50], 'Weights add to 110%. They should add to 100%.'],
    [[60, 30.25], 'Weights add to 90.3%.'],
    [[60, 40, null], 'Canvas left 1 assessment without a weight, so it does not count towards the mark.'],
    [[60, 40, null, 0], 'Canvas left 2 assessments without a weight, so they do not count towards the mark.'],
    [[50, null], 'Weights add to 50%. Canvas left 1 assessment without a weight.'],
  ])('weights %j warn %j', (weights, warning) => {
    const list = weights.map((w, i) => base({ id: `1:${i}`, weight: w }));
    expect(weightSummary(list).warning).toBe(warning);
  });

  test('an unweighted assessment the student edited is no longer what Canvas left', () => {
    const list = [
      base({ weight: 100 }),
      base({ id: '1:2', weight: null, edited: { weight: { canvas: 10 } } }),
      base({ id: '1:3', weight: null }),
    ];
    expect(weightSummary(list).warning).toBe(
      '2 assessments have no weight, so they do not count towards the mark.',
    );
    expect(
      weightSummary([base({ weight: 100 }), base({ id: '1:4', weight: 50, excluded: true })]),
    ).toMatchObject({ total: 100, warning: null });
  });
});

test('typed weights become patches for the changed ones', () => {
  const list = [
    base({ id: '1:1', weight: 30, edited: { weight: { canvas: 20 } } }),
    base({ id: '1:2', weight: 20 }),
    base({ id: 'manual:x', weight: 10, manual: true }),
    base({ id: '1:3', weight: 20 }),
  ];
  expect(weightOverrides(list, { '1:1': '', '1:2': '25', 'manual:x': '', '1:3': '150' })).toEqual({
    '1:1': { weight: null },
    '1:2': { weight: 25 },
    'manual:x': { weight: null },
  });
});

test('the edited marks note names the units whose score comes from edits', () => {
  const unit = (code: string, score: number | null, fromEdits = true) => ({
    code,
    name: code,
    score,
    campus: '',
    captured: 0,
    cards: 0,
    ...(fromEdits ? { scoreFromEdits: true as const } : {}),
  });
  expect(
    editedMarksNote([
      unit('A1000', 70),
      unit('B2000', null),
      unit('C3000', 60),
      unit('D4000', 50, false),
      unit('E5000', 40),
    ]),
  ).toBe('From your edited marks in A1000, C3000 and E5000.');
  expect(editedMarksNote([unit('A1000', 70, false)])).toBeNull();
});
