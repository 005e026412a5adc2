import { describe, expect, it } from 'vitest';
import type { UnitMarkStanding } from '../study/assessments/marks';
import { checkResult, resultFormOf, type ResultForm } from './resultForm';
import { neededText, projectedText, targetAverageOf, unitProgressText } from './whatIf';

describe('the result form', () => {
  const form = (patch: Partial<ResultForm>): ResultForm => ({
    code: 'merq2236',
    mark: '78',
    credit: '6',
    name: '',
    term: ' Semester 1, 2025 ',
    ...patch,
  });

  it('saves a valid result with the code upper-cased, the name defaulting to the code and the term trimmed', () => {
    expect(checkResult(form({}))).toEqual({
      errors: {},
      result: { code: 'MERQ2236', name: 'MERQ2236', mark: 78, credit: 6, term: 'Semester 1, 2025' },
    });
    expect(
      checkResult(form({ name: '  Corporate Finance I ', mark: '78.5', credit: '12' })).result,
    ).toMatchObject({
      name: 'Corporate Finance I',
      mark: 78.5,
      credit: 12,
    });
  });

  it.each<[string, Partial<ResultForm>, Record<string, string>]>([
    ['a code that is not a unit code', { code: 'MER2236' }, { code: 'Four letters and four digits.' }],
    ['an empty mark', { mark: ' ' }, { mark: '0 to 100.' }],
    ['a mark that is not a number', { mark: 'HD' }, { mark: '0 to 100.' }],
    ['a mark above 100', { mark: '101' }, { mark: '0 to 100.' }],
    ['a negative mark', { mark: '-1' }, { mark: '0 to 100.' }],
    ['no credit points', { credit: '0' }, { credit: 'More than 0.' }],
    ['credit points above 48', { credit: '49' }, { credit: 'More than 0.' }],
    ['an empty semester', { term: '  ' }, { term: 'Say which semester it was.' }],
    [
      'everything wrong at once',
      { code: '', mark: '', credit: 'x', term: '' },
      {
        code: 'Four letters and four digits.',
        mark: '0 to 100.',
        credit: 'More than 0.',
        term: 'Say which semester it was.',
      },
    ],
  ])('refuses %s', (_, patch, errors) => {
    expect(checkResult(form(patch))).toEqual({ errors, result: null });
  });

  it('opens an existing result with its values, a name equal to the code left empty', () => {
    expect(
      resultFormOf({ id: 'p', code: 'OLDX1000', name: 'OLDX1000', mark: 80, credit: 12, term: 'S1' }),
    ).toEqual({ code: 'OLDX1000', mark: '80', credit: '12', name: '', term: 'S1' });
    expect(resultFormOf(null, 'Semester 2, 2024')).toMatchObject({ credit: '6', term: 'Semester 2, 2024' });
  });
});

describe('the what-if planner', () => {
  const standing = (
    code: string,
    markedW: number,
    banked: number,
    score: number | null = null,
  ): UnitMarkStanding => ({
    code,
    name: code,
    score,
    markedW,
    banked,
    remainingW: 100 - markedW,
  });

  it('words each unit and the projection', () => {
    expect(unitProgressText(standing('A', 0, 0))).toBe('nothing marked yet');
    expect(unitProgressText(standing('A', 40, 32))).toBe('40% marked, 32 banked, 60% to go');
    expect(unitProgressText(standing('A', 12.5, 10.25))).toBe('12.5% marked, 10.3 banked, 87.5% to go');
    expect(projectedText([standing('A', 40, 32)], { A: 80 })).toEqual({
      value: '80.0',
      line: 'Across these 1 unit, Distinction',
    });
    expect(projectedText([standing('A', 0, 0), standing('B', 0, 0)], { A: 60, B: 70 })?.line).toBe(
      'Across these 2 units, Credit',
    );
  });

  it.each([
    [
      'reachable',
      75,
      [standing('A', 50, 35), standing('B', 50, 40)],
      'To reach a 75 average you need 75.0 on the work that is not marked yet.',
    ],
    [
      'already past it',
      50,
      [standing('A', 60, 55)],
      'To reach a 50 average you need 0.0 on the work that is not marked yet.',
    ],
    [
      'out of reach',
      95,
      [standing('A', 50, 30)],
      'A 95 average is out of reach on the work that is left. It would need more than 100.',
    ],
    [
      'fully marked',
      75,
      [standing('A', 100, 80)],
      'Everything is marked, so there is nothing left to change the average.',
    ],
  ])('the needed sentence when %s', (_, target, standings, text) => {
    expect(neededText(target, standings)).toBe(text);
  });

  it.each([
    ['80', 80],
    ['120', 100],
    ['-5', 0],
    ['', 75],
    ['abc', 75],
  ])('a typed target average of "%s" is %d', (text, value) => {
    expect(targetAverageOf(text)).toBe(value);
  });
});
