import { describe, expect, it } from 'vitest';
import { numberForms, sameWord, spokenTokens, spokenWord } from './words';

describe('spoken words', () => {
  it.each([
    ['“Hello,”', 'hello'],
    ['Don’t', "don't"],
    ['&', 'and'],
    ['(%)', 'percent'],
    ['U.S.', 'us'],
    ['e.g.', 'eg'],
    ['—', ''],
  ])('%s is said as %s', (word, said) => {
    expect(spokenWord(word)).toBe(said);
  });

  it('keeps a grouped number whole and spells out signs', () => {
    expect(spokenTokens('It cost 1,500 dollars & 12,34 cents — 50% off, well-known.')).toEqual([
      'it',
      'cost',
      '1500',
      'dollars',
      'and',
      '12,34',
      'cents',
      '50',
      'percent',
      'off',
      'well',
      'known',
    ]);
  });

  it.each([
    ['1905', ['one thousand nine hundred and five', 'one thousand nine hundred five', 'nineteen oh five']],
    ['2000', ['two thousand']],
    ['1500', ['one thousand five hundred', 'fifteen hundred']],
    ['0', ['zero']],
    ['45', ['forty five']],
    ['0123', []],
    ['12345', []],
  ])('%s has its spoken forms', (digits, forms) => {
    expect(numberForms(digits).map((f) => f.join(' '))).toEqual(forms);
  });

  it.each([
    ['colour', 'color', true],
    ['organise', 'organize', true],
    ['centre', 'center', true],
    ['analysed', 'analyzed', true],
    ['affect', 'effect', true],
    ['cat', 'cut', false],
    ['form', 'from', false],
    ["it's", 'its', true],
    ['10', 'ten', false],
    ['photosynthesis', 'fotosynthesis', true],
  ])('%s and %s: %s', (a, b, same) => {
    expect(sameWord(a, b)).toBe(same);
  });
});
