import { describe, expect, it } from 'vitest';
import { canvasValues } from '../study/assessments/assessmentEdits';
import type { Assessment } from '../study/assessments/assessments';
import {
  checkDeadline,
  checkEdit,
  dateLine,
  deadlineFieldsOf,
  differs,
  editFieldsOf,
  editNote,
  emptyDeadlineFields,
  markLine,
  resetField,
} from './deadlineForm';

const fields = (over: Partial<ReturnType<typeof emptyDeadlineFields>>) => ({
  ...emptyDeadlineFields(),
  ...over,
});

it.each([
  [{}, { unit: 'Which unit is this for?', name: 'Give it a name you will recognise.' }],
  [{ unit: 'merq32', name: 'X' }, { unit: 'Four letters and four digits, like MERQ3243.' }],
  [{ unit: 'MERQ3243', name: 'X', weight: '120' }, { weight: '0 to 100.' }],
  [{ unit: 'MERQ3243', name: 'X', date: '2026-02-31' }, { due: 'That is not a date and time.' }],
])('refuses %o', (over, errors) => {
  expect(checkDeadline(fields(over)).errors).toEqual(errors);
});

it('saves the trimmed record, 23:59 when no time is given', () => {
  const { record } = checkDeadline(
    fields({ unit: ' merq3243 ', name: ' Talk ', date: '2026-03-04', weight: '20', note: '  ' }),
  );
  expect(record).toEqual({
    unit: 'MERQ3243',
    name: 'Talk',
    kind: 'assignment',
    due: new Date(2026, 2, 4, 23, 59).toISOString(),
    weight: 20,
  });
});

describe('the line under the mark and the date', () => {
  it.each([
    [{ score: '', outOf: '' }, {}, 'Out of 100 unless you fill the second box.'],
    [{ score: '78', outOf: '' }, {}, 'Out of 100 unless you fill the second box.'],
    [{ score: '36', outOf: '40' }, {}, 'That is 90%.'],
    [{ score: '17', outOf: '40' }, {}, 'That is 42.5%.'],
    [{ score: '36', outOf: '40' }, { hint: 'A hint.' }, 'A hint.'],
    [
      { score: '50', outOf: '40' },
      { error: 'More than it was out of.', hint: 'A hint.' },
      'More than it was out of.',
    ],
  ])('%o with %o reads %s', (m, given, line) => {
    expect(markLine(m, given)).toBe(line);
  });

  it.each([
    ['', '', undefined, 'No time means 23:59, as Canvas does.'],
    ['', '', 'Leave it empty if there is no date yet.', 'Leave it empty if there is no date yet.'],
    ['2026-02-30', '', 'Leave it empty if there is no date yet.', 'That is not a date and time.'],
    ['2026-03-04', '25:00', undefined, 'That is not a date and time.'],
    ['', '10:00', 'Leave it empty if there is no date yet.', 'That is not a date and time.'],
  ])('date %s time %s reads %s', (date, time, hint, line) => {
    expect(dateLine(date, time, hint)).toBe(line);
  });
});

const own: Assessment = {
  id: 'manual:1',
  unit: 'MERQ3243',
  name: 'Talk',
  due: new Date(2026, 2, 4, 10, 0).toISOString(),
  weight: 20,
  status: 'todo',
  mark: null,
  ai: 'na',
  manual: true,
  kind: 'assignment',
  note: 'Room 204',
};

describe('editing the student’s own', () => {
  it('fills the form from the record and saves it back with the mark and flags', () => {
    const f = deadlineFieldsOf(own);
    expect(f).toMatchObject({
      unit: 'MERQ3243',
      name: 'Talk',
      date: '2026-03-04',
      time: '10:00',
      weight: '20',
    });
    const { save } = checkDeadline({ ...f, score: '18', outOf: '20', hurdle: true }, { editing: true });
    expect(save).toEqual({
      record: {
        unit: 'MERQ3243',
        name: 'Talk',
        kind: 'assignment',
        due: own.due,
        weight: 20,
        note: 'Room 204',
      },
      overrides: { mark: 90, final: null, hurdle: true, excluded: null },
    });
  });

  it('clearing the mark clears it, and a bad mark stops the save', () => {
    const f = deadlineFieldsOf({ ...own, mark: 70 });
    expect(f.score).toBe('70');
    expect(checkDeadline({ ...f, score: '' }, { editing: true }).save?.overrides.mark).toBeNull();
    const bad = checkDeadline({ ...f, score: '30', outOf: '20' }, { editing: true });
    expect(bad.errors).toEqual({ mark: 'More than it was out of.' });
    expect(bad.save).toBeNull();
  });
});

const platform: Assessment = {
  id: '11:22',
  unit: 'MERQ3243',
  name: 'Essay',
  due: new Date(2026, 2, 6, 23, 59).toISOString(),
  weight: 30,
  status: 'todo',
  mark: null,
  ai: 'na',
};

describe('correcting a platform assessment', () => {
  const now = new Date(2026, 2, 1);

  it('writes only what differs from the platform', () => {
    const f = editFieldsOf(platform);
    expect(checkEdit(platform, f).patch).toEqual({
      name: null,
      weight: null,
      mark: null,
      kind: null,
      final: null,
      hurdle: null,
      excluded: null,
      due: null,
    });
    const { patch } = checkEdit(platform, { ...f, weight: '40', date: '2026-03-09', time: '12:00' });
    expect(patch).toMatchObject({ weight: 40, due: new Date(2026, 2, 9, 12, 0).toISOString() });
  });

  it('a date set by the exam timetable and a held mark are left alone', () => {
    const f = { ...editFieldsOf(platform), date: 'garbage', score: '80' };
    const { errors, patch } = checkEdit(platform, f, { dateLocked: true, markLocked: true });
    expect(errors).toEqual({});
    expect(patch).not.toHaveProperty('due');
    expect(patch).not.toHaveProperty('mark');
  });

  it.each([
    [{ name: ' ' }, { name: 'Give it a name you will recognise.' }],
    [{ weight: '-1' }, { weight: '0 to 100.' }],
    [{ score: 'x' }, { mark: 'A mark of 0 or more.' }],
    [{ date: '2026-13-01' }, { due: 'That is not a date and time.' }],
  ])('refuses %o', (over, errors) => {
    expect(checkEdit(platform, { ...editFieldsOf(platform), ...over }).errors).toEqual(errors);
  });

  it('says what the platform has for a changed field and puts it back', () => {
    const canvas = canvasValues(platform);
    const f = { ...editFieldsOf(platform), weight: '45', name: 'Essay 1' };
    expect(differs(canvas, f, 'weight')).toBe(true);
    expect(differs(canvas, f, 'due')).toBe(false);
    expect(editNote(canvas, 'weight', now)).toBe('Edited. Canvas says 30%.');
    expect(editNote(canvas, 'name', now)).toBe('Edited. Canvas calls it Essay.');
    expect(resetField(canvas, f, 'weight').weight).toBe('30');
    expect(resetField(canvas, f, 'name').name).toBe('Essay');
    // The same instant typed back is no change.
    expect(differs(canvas, { ...f, date: '2026-03-06', time: '23:59' }, 'due')).toBe(false);
  });
});
