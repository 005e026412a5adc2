import { expect, test } from 'vitest';
import { unitColourMap, unitInitials, unitTagClass } from './units';

test('unit colours: own codes sorted first, spread over the wheel, the ninth starting again', () => {
  const map = unitColourMap(['WXYZ3002', 'ABCD2001', 'ABCD1001', 'ABCD1001']);
  expect([...map]).toEqual([
    ['ABCD1001', 'olive'],
    ['ABCD2001', 'blue'],
    ['WXYZ3002', 'teal'],
  ]);
  const nine = unitColourMap(['A1', 'A2', 'A3', 'A4'], ['B1', 'A1', 'B2', 'B3', 'B4', 'B5']);
  expect([...nine.values()]).toEqual([
    'olive',
    'blue',
    'teal',
    'magenta',
    'green',
    'violet',
    'cyan',
    'rose',
    'olive',
  ]);
  expect([...nine.keys()]).toEqual(['A1', 'A2', 'A3', 'A4', 'B1', 'B2', 'B3', 'B4', 'B5']);
});

test.each([
  ['ABCD1001', ['ABCD1001'], 'A1'],
  ['ABCD1001', ['ABCD1001', 'ABCD2001'], '01'],
  ['ABCD2001', ['ABCD1001', 'ABCD2001'], '01'],
  ['abcd1001', ['ABCD1001', 'abcd1001'], 'A1'],
  ['WXYZ3002', ['ABCD1001', 'WXYZ3002'], 'W2'],
])('initials of %s among %o are %s', (code, all, out) => {
  expect(unitInitials(code, all)).toBe(out);
});

test('a code without a colour takes the quiet tag', () => {
  expect(unitTagClass(undefined)).toBe('bg-surface-2 text-ink-2');
  expect(unitTagClass('rose')).toBe('bg-u-rose-tint text-u-rose-ink');
});
