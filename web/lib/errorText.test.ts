import { expect, it } from 'vitest';
import { errorReason, messageOf } from './errorText';

it.each([
  [new Error('Canvas did not answer'), 'Canvas did not answer', 'Canvas did not answer'],
  ['That link is not a calendar', 'That link is not a calendar', 'That link is not a calendar'],
  [null, 'null', ''],
  [undefined, 'undefined', ''],
  [{ message: 'from the shell' }, '[object Object]', ''],
  [42, '42', ''],
])('messageOf(%j) reads %j, or %j with a silent fallback', (thrown, plain, silent) => {
  expect(messageOf(thrown)).toBe(plain);
  expect(messageOf(thrown, () => '')).toBe(silent);
});

it.each([
  [{ message: 'from the shell' }, 'from the shell'],
  [null, 'No reason was reported.'],
  ['  two\n lines ', 'two lines'],
])('errorReason(%j) is %j', (thrown, reason) => {
  expect(errorReason(thrown)).toBe(reason);
});
