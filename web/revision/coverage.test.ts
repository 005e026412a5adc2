import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { gradeCardIn, resetCardStoreForTests, writeCardStore } from './cardStore';
import {
  coverageGaps,
  coverageScore,
  coverageSummary,
  nextRevisionStep,
  weekCoverage,
  type CoverageFacts,
  type CoverageRow,
  type CoverageStatus,
} from './coverage';
import { cardKey } from './keys';
import { unitCoverage } from './unitCoverage';
import { readWeekNote, weekNotePath, type WeekNote } from './weekNotes';

const facts = (over: Partial<CoverageFacts>): CoverageFacts => ({
  ownWords: 0,
  attempt: false,
  review: false,
  flagged: false,
  cards: 0,
  wrong: 0,
  tutorialItems: 0,
  ...over,
});

describe('a week’s score', () => {
  it.each<[string, Partial<CoverageFacts>, number, CoverageStatus, string[]]>([
    [
      '150 words, an attempt, no cards',
      { ownWords: 150, attempt: true, tutorialItems: 1 },
      3,
      'covered',
      ['No review of the attempt', 'No flashcards'],
    ],
    [
      '150 words, an attempt and a card',
      { ownWords: 150, attempt: true, review: true, cards: 1 },
      4,
      'covered',
      [],
    ],
    ['80 words, nothing else', { ownWords: 80 }, 1, 'thin', ['Notes are 80 words', 'No flashcards']],
    [
      'nothing, tutorial items, wrong answers, flagged',
      { tutorialItems: 2, wrong: 3, flagged: true },
      0,
      'missing',
      [
        'No notes of your own',
        'Tutorial not attempted',
        'No flashcards',
        '3 answered wrong',
        'Flagged for revision',
      ],
    ],
    ['cards alone', { cards: 4 }, 1, 'thin', ['No notes of your own']],
  ])('%s', (_name, over, score, status, missing) => {
    expect(coverageScore(facts(over))).toEqual({ score, status, missing });
  });
});

const row = (week: number, status: CoverageStatus, over: Partial<CoverageRow> = {}): CoverageRow => ({
  week,
  label: `W${week}`,
  items: [],
  lectureItems: 0,
  aiFiles: 0,
  cardsDue: 0,
  score: status === 'covered' ? 3 : status === 'thin' ? 1 : 0,
  status,
  missing: [],
  ...facts({ ownWords: 200, cards: 1 }),
  ...over,
});

describe('a unit’s summary and gaps', () => {
  it.each<[string, CoverageStatus[], number]>([
    [
      '4 covered and 2 thin of 8',
      ['covered', 'covered', 'covered', 'covered', 'thin', 'thin', 'missing', 'missing'],
      63,
    ],
    ['covered, thin, thin, missing', ['covered', 'thin', 'thin', 'missing'], 50],
    ['no weeks', [], 0],
  ])('%s gives %i percent', (_name, statuses, percent) => {
    expect(coverageSummary(statuses.map((s, i) => row(i + 1, s))).percent).toBe(percent);
  });

  it('the worst week is the lowest score not covered, the earlier week first', () => {
    const rows = [
      row(1, 'covered', { score: 0 }),
      row(2, 'thin', { score: 2 }),
      row(3, 'thin', { score: 1 }),
      row(4, 'thin', { score: 1 }),
    ];
    expect(coverageSummary(rows).worst?.week).toBe(3);
    expect(coverageSummary([row(1, 'covered')]).worst).toBeNull();
  });

  it('gaps: most severe first, then by week; wrong answers count up to ten', () => {
    const rows = [
      row(1, 'thin', { ownWords: 60, tutorialItems: 1, wrong: 11 }),
      row(2, 'missing', {
        ownWords: 0,
        items: [
          { type: 'File', title: 'a' },
          { type: 'Page', title: 'b' },
          { type: 'File', title: 'c' },
        ],
        cards: 0,
      }),
      row(3, 'thin', { wrong: 12, flagged: true, cards: 0, tutorialItems: 2 }),
    ];
    expect(coverageGaps(rows).map((g) => [g.week, g.kind, g.detail, g.severity])).toEqual([
      [2, 'notes', '3 items on Canvas, nothing written', 50],
      [1, 'notes', 'Notes are 60 words', 40],
      [1, 'practice', '11 answered wrong', 30],
      [3, 'practice', '12 answered wrong', 30],
      [1, 'tutorial', '1 tutorial item, no attempt', 25],
      [3, 'tutorial', '2 tutorial items, no attempt', 25],
      [3, 'flagged', 'Flagged for revision in your review', 15],
      [3, 'cards', 'No flashcards yet', 10],
    ]);
  });

  it.each([
    [3, [], { kind: 'cards', label: 'Review 3 cards' }],
    [1, [], { kind: 'cards', label: 'Review 1 card' }],
    [
      0,
      [{ week: 4, label: 'Week 04', kind: 'notes' as const, detail: '', severity: 50 }],
      { kind: 'week', label: 'Open week 4', week: 4 },
    ],
    [0, [], null],
  ])('the next step with %i cards due', (due, gaps, step) => {
    expect(nextRevisionStep(due, gaps)).toEqual(step);
  });
});

describe('week notes', () => {
  it.each([
    ['ABCD1234/Lectures/Week 03/notes.md', { unit: 'ABCD1234', kind: 'lecture', week: 3, file: 'notes' }],
    ['/ABCD1234/tutorials/wk_5/Attempt.MD', { unit: 'ABCD1234', kind: 'tutorial', week: 5, file: 'attempt' }],
    [
      'ABCD1234/Lectures/Topic 2/my thoughts.md',
      { unit: 'ABCD1234', kind: 'lecture', week: 2, file: 'other' },
    ],
    ['ABCD1234/Lectures/Week 14/notes.md', null],
    ['ABCD1234/Lectures/Revision/notes.md', null],
    ['ABCD1234/Exam/Week 03/notes.md', null],
    ['ABCD1234/Lectures/Week 03/deeper/notes.md', null],
    ['ABCD1234/Lectures/Week 03/notes.txt', null],
  ])('%s', (path, place) => {
    expect(weekNotePath(path)).toEqual(place);
  });

  it('words after the front matter, the assistant mark, flags and the first twelve headings', () => {
    const text = [
      '---',
      "generated_by: 'lumora-ai'",
      '---',
      ...Array.from({ length: 14 }, (_, i) => `## H${i + 1}`),
      '#### deep',
      'tag #revise here',
    ].join('\n');
    const note = readWeekNote('ABCD1234/Lectures/Week 01/summary.md', text)!;
    expect(note).toMatchObject({ ai: true, flagged: true, words: 14 * 2 + 2 + 3 });
    expect(note.headings).toEqual(Array.from({ length: 12 }, (_, i) => `H${i + 1}`));
    expect(readWeekNote('ABCD1234/Lectures/Week 01/notes.md', 'not #revised, nor a#revise')!.flagged).toBe(
      false,
    );
    expect(
      readWeekNote('ABCD1234/Lectures/Week 01/notes.md', '---\nexam_revision: True\n---\nx')!.flagged,
    ).toBe(true);
  });

  it('assistant notes never add words, but their flag flags the week', () => {
    const note = (path: string, text: string) => readWeekNote(path, text) as WeekNote;
    const rows = weekCoverage({
      materials: new Map(),
      notes: [
        note(
          'U/Lectures/Week 01/summary.md',
          '---\ngenerated_by: lumora-ai\n---\n' + 'word '.repeat(500) + '#revise',
        ),
        note('U/Lectures/Week 01/notes.md', 'word '.repeat(30)),
      ],
      cards: new Map(),
    });
    expect(rows[0]).toMatchObject({ ownWords: 30, aiFiles: 1, flagged: true, score: 1 });
  });
});

describe('coverage of a small term in a real notes folder', () => {
  let t: TestVault;
  const day = '2026-03-20';
  beforeEach(() => {
    t = openTestVault();
    localStorage.clear();
    resetCardStoreForTests();
  });
  afterEach(() => t.cleanup());

  it('weeks from the notes, scored with the cards as the student graded them', async () => {
    const u = 'ABCD1234';
    // Week 1: written up, attempted and reviewed, with cards: covered, score 4.
    t.put(`${u}/Lectures/Week 01/notes.md`, 'word '.repeat(150));
    t.put(`${u}/Tutorials/Week 01/attempt.md`, 'my working');
    t.put(`${u}/Tutorials/Week 01/review.md`, 'what I missed');
    t.put(`${u}/Lectures/Week 01/cards.md`, '## Osmosis\nWater.\n## Turgor\nPressure.');
    // Week 2: a short note the student flagged, and a card they failed.
    t.put(`${u}/Lectures/Week 02/notes.md`, '---\nrevise: yes\n---\n' + 'word '.repeat(40));
    t.put(`${u}/Tutorials/Week 02/cards.md`, '## Mitosis\nSplitting.');
    // Week 3: only what the assistant wrote.
    t.put(`${u}/Lectures/Week 03/summary.md`, '---\ngenerated_by: lumora-ai\n---\n' + 'word '.repeat(300));
    // Not this unit, not a week.
    t.put(`WXYZ1234/Lectures/Week 01/notes.md`, 'word '.repeat(300));
    t.put(`${u}/Lectures/Week 14/notes.md`, 'word '.repeat(300));
    writeCardStore(gradeCardIn({}, cardKey(u, 'Mitosis'), 1, '2026-03-10'));

    const c = await unitCoverage(u, day);
    expect(
      c.weeks.map((r) => [
        r.label,
        r.ownWords,
        r.attempt,
        r.review,
        r.cards,
        r.cardsDue,
        r.wrong,
        r.aiFiles,
        r.score,
        r.status,
      ]),
    ).toEqual([
      ['W01', 150, true, true, 2, 2, 0, 0, 4, 'covered'],
      ['W02', 40, false, false, 1, 1, 1, 0, 2, 'thin'],
      ['W03', 0, false, false, 0, 0, 0, 1, 0, 'missing'],
    ]);
    expect(c.summary).toMatchObject({ weeks: 3, covered: 1, thin: 1, missing: 1, percent: 50, cardsDue: 3 });
    expect(c.summary.worst?.week).toBe(3);
    expect(coverageGaps(c.weeks).map((g) => `${g.label}: ${g.detail}`)).toEqual([
      'Week 03: Nothing written',
      'Week 02: Notes are 40 words',
      'Week 02: 1 answered wrong',
      'Week 02: Flagged for revision in your review',
    ]);
  });
});
