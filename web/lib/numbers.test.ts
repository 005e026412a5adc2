import { describe, expect, test } from 'vitest';
import { formatNumber, MIB, numeralDigits } from './numbers';

describe('formatNumber', () => {
  test.each([
    [-0.04, { decimals: 1 }, '0.0'],
    [-3, {}, '\u22123'],
    [2, { signed: true, suffix: '%' }, '+2%'],
    [0, { signed: true }, '0'],
    [12.345, { decimals: 2 }, '12.35'],
    [-1.5, { decimals: 1, suffix: ' pts' }, '\u22121.5 pts'],
    [Number.NaN, {}, 'n/a'],
    [Number.POSITIVE_INFINITY, { suffix: '%' }, 'n/a'],
  ])('%s with %o is %s', (value, options, out) => {
    expect(formatNumber(value, options)).toBe(out);
  });
});

test('numeralDigits keys every character by its place from the right', () => {
  expect(numeralDigits('1,05')).toEqual([
    { type: 'digit', value: 1, key: 'p3' },
    { type: 'static', char: ',', key: 'p2' },
    { type: 'digit', value: 0, key: 'p1' },
    { type: 'digit', value: 5, key: 'p0' },
  ]);
  expect(MIB).toBe(1048576);
});
