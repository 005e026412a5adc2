import { describe, expect, it } from 'vitest';
import { parsePastResults } from './pastResults';

describe('parsePastResults', () => {
  it('reads the mark column of a header even when the name has a number in it', () => {
    const text =
      'Unit code\tUnit name\tCredit points\tMark\nMERQ2236\tCorporate Finance 2\t6\t78\nABCD1000\tStats\t0\t65.5';
    const { rows, skipped } = parsePastResults(text, 'Semester 1, 2025');
    expect(rows.map(({ source: _s, ...r }) => r)).toEqual([
      { code: 'MERQ2236', name: 'Corporate Finance 2', credit: 6, mark: 78, term: 'Semester 1, 2025' },
      { code: 'ABCD1000', name: 'Stats', credit: 6, mark: 65.5, term: 'Semester 1, 2025' },
    ]);
    expect(skipped).toEqual([]);
  });

  it.each([
    ['MERQ2236 2025', [], [{ line: 'MERQ2236 2025', why: 'No mark between 0 and 100 for MERQ2236' }]],
    ['Semester one results', [], []],
    ['Total 480', [], [{ line: 'Total 480', why: 'No unit code in it' }]],
  ])('without a header, %s', (text, rows, skipped) => {
    const out = parsePastResults(text);
    expect(out.rows).toEqual(rows);
    expect(out.skipped).toEqual(skipped);
  });

  it('reads a headerless line from the end and takes the longest text as the name', () => {
    const { rows } = parsePastResults('merq2236,"Finance, Corporate",6,71');
    expect(rows[0]).toMatchObject({
      code: 'MERQ2236',
      name: 'Finance, Corporate',
      mark: 71,
      credit: 6,
      term: 'Imported',
    });
  });

  it('keeps a name with commas as one cell when the text is tab separated', () => {
    const { rows } = parsePastResults('MERQ2236\tFinance, Corporate, I\t80');
    expect(rows[0]).toMatchObject({ name: 'Finance, Corporate, I', mark: 80 });
  });

  it('falls back to 6 credit points outside 0 to 48', () => {
    const { rows } = parsePastResults('code,mark,cp\nMERQ2236,70,0\nABCD1000,60,60\nWXYZ2000,50,12');
    expect(rows.map((r) => r.credit)).toEqual([6, 6, 12]);
  });
});
