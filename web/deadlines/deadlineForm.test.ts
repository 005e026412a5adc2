import { expect, it } from 'vitest';
import { checkDeadline, emptyDeadlineFields } from './deadlineForm';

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
