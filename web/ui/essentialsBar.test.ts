import { expect, test } from 'vitest';
import { essentialsText, notWorkingText } from './essentialsBar';

test('the essentials count the connected ones and name the rest', () => {
  const statuses = ['connected', 'attention', 'off'] as const;
  const names = ['Deadlines', 'Timetable', 'Notes folder'];
  expect(essentialsText(statuses)).toBe('1 of 3 essentials working');
  expect(notWorkingText(statuses, names)).toBe('Not working yet: Timetable, Notes folder');
  expect(notWorkingText(['connected', 'connected'], ['a', 'b'])).toBeNull();
});
