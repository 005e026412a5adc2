import { describe, expect, it } from 'vitest';
import { coverageGaps, coverageSummary } from './coverage';
import { entriesAsWeekCards, unitCoverageRows } from './coverageRows';
import { reviewEntries } from './deck';
import { missesByWeek, practicePaper } from './practice';
import type { StudySet } from './studySet';
import { readWeekNote } from './weekNotes';

const day = '2026-03-10';
const set = (path: string, unit: string | null, fronts: string[]): StudySet => ({
  path,
  unit,
  title: path,
  summary: '',
  cards: fronts.map((front) => ({ front, back: 'b' })),
  questions: [],
  ai: false,
  created: '',
  sources: [],
});
const words = (n: number) => Array.from({ length: n }, () => 'w').join(' ');

const deck = reviewEntries(
  [
    set('BIOL1010/Revise/week-03-tutorial.md', 'BIOL1010', ['T1', 'T2']),
    set('BIOL1010/Revise/week-04-cells.md', 'BIOL1010', ['C1']),
    set('BIOL1010/Revise/cells-overview.md', 'BIOL1010', ['Weekless']),
    set('CHEM1000/Revise/week-04-acids.md', 'CHEM1000', ['Other unit']),
    set('Revise/week-04-loose.md', null, ['No unit']),
  ],
  {},
  day,
);
const coverage = {
  unit: 'BIOL1010',
  materials: new Map([[5, [{ type: 'File', title: 'Lecture 5 slides' }]]]),
  notes: [
    readWeekNote('BIOL1010/Lectures/Week 04/notes.md', words(150))!,
    readWeekNote('BIOL1010/Lectures/Week 03/notes.md', words(150))!,
  ],
};

describe('the deck against the weeks', () => {
  it('gives a week only to cards of a unit whose set names a week, tutorial by the path', () => {
    expect(entriesAsWeekCards(deck).map((c) => [c.unit, c.week, c.kind, c.front])).toEqual([
      ['BIOL1010', 3, 'tutorial', 'T1'],
      ['BIOL1010', 3, 'tutorial', 'T2'],
      ['BIOL1010', 4, 'lecture', 'C1'],
      ['CHEM1000', 4, 'lecture', 'Other unit'],
    ]);
  });

  it('counts the unit’s cards per week, and the practice misses of this unit as wrong answers', () => {
    const rows = unitCoverageRows(coverage, deck, day, null);
    expect(rows.map((r) => [r.week, r.cards, r.cardsDue, r.wrong, r.score])).toEqual([
      [3, 2, 2, 0, 3],
      [4, 1, 1, 0, 3],
      [5, 0, 0, 0, 0],
    ]);
    const gapsBefore = coverageGaps(rows);

    const paper = practicePaper({
      unit: 'BIOL1010',
      range: { from: 1, to: 13 },
      questions: [4, 4, 3].map((week, i) => ({
        id: `q${i + 1}`,
        week,
        prompt: `p${i}`,
        answer: '',
        source: 's',
      })),
      by: 'notes',
      now: new Date(),
      criteria: null,
    });
    const misses = missesByWeek(paper, { q1: 'missed', q2: 'missed', q3: 'got' }, {});
    const marked = unitCoverageRows(coverage, deck, day, { unit: 'biol1010', misses });
    expect(marked.find((r) => r.week === 4)).toMatchObject({ wrong: 2, missing: ['2 answered wrong'] });
    const practice = coverageGaps(marked).filter(
      (g) => !gapsBefore.some((b) => b.week === g.week && b.kind === g.kind),
    );
    expect(practice).toEqual([
      { week: 4, label: 'Week 04', kind: 'practice', detail: '2 answered wrong', severity: 22 },
    ]);
    expect(
      unitCoverageRows(coverage, deck, day, { unit: 'CHEM1000', misses }).every((r) => r.wrong === 0),
    ).toBe(true);
    expect(coverageSummary(marked).percent).toBe(67);
  });
});
