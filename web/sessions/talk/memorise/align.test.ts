import { describe, expect, it } from 'vitest';
import {
  alignWords,
  checkWhole,
  newRun,
  nextCue,
  recordTry,
  tryFeedback,
  wordScore,
  type WordOp,
} from './align';
import { scriptLines } from './script';
import { spokenTokens } from './words';

const align = (script: string, said: string) => alignWords(spokenTokens(script), spokenTokens(said));
const kinds = (ops: WordOp[]) => ops.map((o) => o.kind).join(' ');

describe('aligning what was said with the script', () => {
  it('matches a number in the script said in words, in any of its forms', () => {
    const ops = align('It cost 1,500 dollars.', 'it cost fifteen hundred dollars');
    expect(ops).toEqual([
      { kind: 'match', word: 'it', said: 'it' },
      { kind: 'match', word: 'cost', said: 'cost' },
      { kind: 'match', word: '1500', said: 'fifteen hundred' },
      { kind: 'match', word: 'dollars', said: 'dollars' },
    ]);
    expect(wordScore(ops)).toBe(1);
  });

  it('matches a number written as words in the script said as digits', () => {
    const ops = align('It took twenty five years', 'it took 25 years');
    expect(ops.filter((o) => o.kind === 'match')).toHaveLength(5);
    expect(ops[2]).toEqual({ kind: 'match', word: 'twenty', said: '25' });
    expect(ops[3]).toEqual({ kind: 'match', word: 'five', said: '25' });
  });

  it.each([
    [
      'fillers cost nothing',
      'the cell divides',
      'um the cell like divides',
      'extra match match extra match',
      1,
    ],
    [
      'another extra word lowers the score',
      'the cell divides',
      'the big cell divides',
      'match extra match match',
      0.75,
    ],
    ['a wrong word is a swap', 'the cell divides', 'the cat divides', 'match swap match', 2 / 3],
    ['a left-out word is a miss', 'the cell divides', 'the divides', 'match miss match', 2 / 3],
    ['a filler is never a swap', 'the cell divides', 'the um divides', 'match miss extra match', 2 / 3],
    [
      'British for American spelling matches',
      'the color of the center',
      'the colour of the centre',
      'match match match match match',
      1,
    ],
  ])('%s', (_, script, said, ops, score) => {
    const out = align(script, said);
    expect(kinds(out)).toBe(ops);
    expect(wordScore(out)).toBeCloseTo(score);
  });

  it('scores an empty try against nothing as whole', () => {
    expect(wordScore([])).toBe(1);
  });
});

describe('the help and the queue', () => {
  it.each([
    [0, 0.95, 1],
    [3, 1, 3],
    [2, 0.94, 2],
    [2, 0.7, 2],
    [2, 0.69, 1],
    [0, 0.1, 0],
  ] as const)('cue %i after %f is %i', (cue, score, next) => {
    expect(nextCue(cue, score)).toBe(next);
  });

  const lines = scriptLines('One line here. Two lines here. Three lines here. Four lines here.');
  const perfect = (id: string) =>
    alignWords(lines.find((l) => l.id === id)!.words, lines.find((l) => l.id === id)!.words);
  const ops = (matches: number, misses: number): WordOp[] => [
    ...Array.from({ length: matches }, () => ({ kind: 'match' as const, word: 'w', said: 'w' })),
    ...Array.from({ length: misses }, () => ({ kind: 'miss' as const, word: 'w' })),
  ];

  it('brings a badly missed line back after two others, and a near one at the end', () => {
    const run = newRun(lines);
    const bad = recordTry(run, 'l0', ops(1, 2));
    expect(bad.queue).toEqual(['l1', 'l2', 'l0', 'l3']);
    expect(bad.lines[0]).toEqual({ id: 'l0', cue: 0, best: 1 / 3, tries: 1, mastered: false });
    const near = recordTry(run, 'l0', ops(9, 1));
    expect(near.queue).toEqual(['l1', 'l2', 'l3', 'l0']);
    expect(near.lines[0].cue).toBe(0);
  });

  it('learns a line said perfectly from memory, and it leaves the queue', () => {
    let run = newRun(lines);
    for (let i = 0; i < 3; i++) run = recordTry(run, 'l0', perfect('l0'));
    expect(run.lines[0]).toMatchObject({ cue: 3, mastered: false, tries: 3 });
    run = recordTry(run, 'l0', perfect('l0'));
    expect(run.lines[0]).toMatchObject({ cue: 3, mastered: true, best: 1, tries: 4 });
    expect(run.queue).not.toContain('l0');
    const again = recordTry(run, 'l0', ops(0, 3));
    expect(again.lines[0]).toMatchObject({ mastered: true, cue: 3, tries: 5 });
    expect(again.queue).toEqual(run.queue);
  });

  it.each([
    [ops(20, 0), 'Perfect.'],
    [ops(3, 1), 'One word off.'],
    [ops(8, 2), '2 words off.'],
    [[...ops(9, 0), { kind: 'extra' as const, said: 'very' }], 'Close. Leave out the extra words.'],
    [ops(1, 3), "Let's try that one again."],
  ])('says %#', (o, line) => {
    expect(tryFeedback(o, wordScore(o))).toBe(line);
  });
});

describe('the whole text from memory', () => {
  it('scores each line and names its missed words', () => {
    const lines = scriptLines('The cat sat. On the mat. It slept well.');
    const result = checkWhole(lines, 'the cat sat um on a mat it slept well');
    expect(result.perLine).toEqual([
      { id: 'l0', score: 1, missed: [] },
      { id: 'l1', score: 2 / 3, missed: ['the'] },
      { id: 'l2', score: 1, missed: [] },
    ]);
    expect(result.score).toBeCloseTo(8 / 9);
  });

  it('counts an extra word against the line before it', () => {
    const lines = scriptLines('Go now. Stay here.');
    const result = checkWhole(lines, 'banana go now stay here please');
    expect(result.perLine.map((l) => l.score)).toEqual([2 / 3, 2 / 3]);
  });
});
