import { describe, expect, test } from 'vitest';
import { bandHue, pageTint, type BandInput } from './bandModel';

describe('pageTint', () => {
  test.each([
    ['/today', { kind: 'app' }],
    ['/vessa/', { kind: 'app' }],
    ['/study', { kind: 'app', tint: 'sand' }],
    ['/study/ABCD1234', { kind: 'app', tint: 'sand' }],
    ['/study/ABCD1234/x', null],
    ['/calendar', { kind: 'app', tint: 'rose' }],
    ['/deadlines', { kind: 'app', tint: 'ember' }],
    ['/brain', { kind: 'app', tint: 'plum' }],
    ['/settings', { kind: 'app', tint: 'slate' }],
    ['/settings/ai', { kind: 'app', tint: 'slate' }],
    ['/units/abcd1234', { kind: 'unit', code: 'ABCD1234' }],
    ['/units/abcd1234/files', { kind: 'unit', code: 'ABCD1234' }],
    ['/units/abcd1234/files/x', null],
    ['/units/abcd1234/file', null],
    ['/marks', null],
  ])('%s', (path, want) => {
    expect(pageTint(path)).toEqual(want);
  });
});

describe('bandHue', () => {
  const base: BandInput = {
    path: '/today',
    atmosphere: 'navy',
    holdOn: false,
    bandOff: false,
    ownBand: false,
    unitCodes: ['ABCD1234'],
    unitTone: (c) => (c === 'ABCD1234' ? 'teal' : null),
  };
  test.each([
    ['the atmosphere on Today', {}, 'navy'],
    ['off means no band', { atmosphere: 'off' as const }, null],
    ["a student's unit takes its colour", { path: '/units/abcd1234/files' }, 'teal'],
    ['a unit the student does not have takes the atmosphere', { path: '/units/WXYZ9876/files' }, 'navy'],
    ['no band below a unit section', { path: '/units/abcd1234/files/x' }, null],
    ['a hold hides it outside study', { holdOn: true, path: '/units/abcd1234' }, null],
    ['a hold keeps it on a study path', { holdOn: true, path: '/study/ABCD1234' }, 'navy'],
    ['the page switched it off', { bandOff: true }, null],
    ['the page draws its own', { ownBand: true }, null],
  ])('%s', (_, change, want) => {
    expect(bandHue({ ...base, ...change })).toBe(want);
  });
});
