import { expect, test } from 'vitest';
import { dropActionLabels, dropHint, greeting, incompleteLine, recordingClock, recordingTime } from './texts';

const at = (h: number, m: number) => new Date(2026, 2, 10, h, m);

test.each([
  [at(11, 59), null, 'Good morning'],
  [at(12, 0), 'Ana', 'Good afternoon, Ana'],
  [at(17, 59), null, 'Good afternoon'],
  [at(18, 0), 'Ana', 'Good evening, Ana'],
  [at(0, 0), '', 'Good morning'],
])('at %s greeting %o is %s', (now, name, out) => {
  expect(greeting(now, name)).toBe(out);
});

test.each([
  [3_725_000, '1:02:05'],
  [65_000, '1:05'],
  [0, '0:00'],
  [3_600_000, '1:00:00'],
  [-5000, '0:00'],
])('a recording of %i ms reads %s', (ms, out) => {
  expect(recordingClock(ms)).toBe(out);
});

test.each([
  ['starting', 'Starting'],
  ['stopping', 'Saving'],
  ['recording', '1:05'],
])('the bar while %s reads %s', (status, out) => {
  expect(recordingTime(status, 1000, 66_000)).toBe(out);
});

test.each([
  [1, 'One page did not say everything a citation needs. The sheet marks them either way.'],
  [3, '3 pages did not say everything a citation needs. The sheet marks them either way.'],
])('%i lacking', (n, out) => {
  expect(incompleteLine(n)).toBe(out);
});

test.each([
  [
    'COMP1234',
    true,
    'Drop a file here to file it under COMP1234, or to ask Vessa about it. Nothing is sent until you press Send.',
  ],
  [null, false, 'Drop a file here to file it under your notes.'],
])('drop hint for %o asking %o', (unit, canAsk, out) => {
  expect(dropHint(unit, canAsk)).toBe(out);
});

test('a dropped file is filed to its unit or the notes, and asking is offered only when possible', () => {
  expect(dropActionLabels('KOLV3412')).toEqual({ file: 'File to KOLV3412', ask: 'Ask Vessa about it' });
  expect(dropActionLabels(null, false)).toEqual({ file: 'File to your notes' });
});
