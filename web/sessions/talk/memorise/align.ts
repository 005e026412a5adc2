// Judging a line said back against the script: the cheapest alignment of the two word lists
// (matches, swaps, misses and extra words, fillers free, numbers said either way), its score, the
// help level that follows, and the run's queue of lines still to practise.
import type { Cue, ScriptLine } from './script';
import { numberForms, sameWord, spokenTokens, spokenWord, startsWithForm } from './words';

export type WordOp =
  | { kind: 'match' | 'swap'; word: string; said: string }
  | { kind: 'miss'; word: string }
  | { kind: 'extra'; said: string };

export const memoriseFillers = new Set(['um', 'uh', 'er', 'erm', 'ah', 'like']);
const isFiller = (said: string) => memoriseFillers.has(spokenWord(said));

const matchCost = -1;
const wrongCost = 1024;

/** The distinct lengths of the forms that fit, shortest first, in the order of the forms. */
function fittingLengths(forms: readonly string[][], words: readonly string[], at: number): number[] {
  const out: number[] = [];
  const fitting = forms.filter((f) => startsWithForm(words, at, f)).sort((a, b) => a.length - b.length);
  for (const f of fitting) if (!out.includes(f.length)) out.push(f.length);
  return out;
}

export function alignWords(script: readonly string[], said: readonly string[]): WordOp[] {
  const s = script.map(spokenWord);
  const t = said.map(spokenWord);
  const n = s.length;
  const m = t.length;
  const filler = t.map((w) => memoriseFillers.has(w));
  const sForms = s.map(numberForms);
  const tForms = t.map(numberForms);
  const cost: number[][] = Array.from({ length: n + 1 }, () => new Array<number>(m + 1).fill(0));
  const saidAsWords = (i: number, j: number) => (i < n ? fittingLengths(sForms[i], t, j) : []);
  const writtenAsWords = (i: number, j: number) => (j < m ? fittingLengths(tForms[j], s, i) : []);
  for (let i = n; i >= 0; i--) {
    for (let j = m; j >= 0; j--) {
      if (i === n && j === m) continue;
      let best = Infinity;
      if (i < n) best = Math.min(best, wrongCost + cost[i + 1][j]);
      if (j < m) best = Math.min(best, (filler[j] ? 0 : wrongCost) + cost[i][j + 1]);
      if (i < n && j < m) {
        if (sameWord(s[i], t[j])) best = Math.min(best, matchCost + cost[i + 1][j + 1]);
        else if (!filler[j]) best = Math.min(best, wrongCost + cost[i + 1][j + 1]);
      }
      for (const k of saidAsWords(i, j)) best = Math.min(best, matchCost + cost[i + 1][j + k]);
      for (const k of writtenAsWords(i, j)) best = Math.min(best, -k + cost[i + k][j + 1]);
      cost[i][j] = best;
    }
  }

  const ops: WordOp[] = [];
  let i = 0;
  let j = 0;
  while (i < n || j < m) {
    const here = cost[i][j];
    if (i < n && j < m && sameWord(s[i], t[j]) && matchCost + cost[i + 1][j + 1] === here) {
      ops.push({ kind: 'match', word: script[i], said: said[j] });
      i++;
      j++;
      continue;
    }
    const spoken = saidAsWords(i, j).find((k) => matchCost + cost[i + 1][j + k] === here);
    if (spoken !== undefined) {
      ops.push({ kind: 'match', word: script[i], said: said.slice(j, j + spoken).join(' ') });
      i++;
      j += spoken;
      continue;
    }
    const written = writtenAsWords(i, j).find((k) => -k + cost[i + k][j + 1] === here);
    if (written !== undefined) {
      for (let k = 0; k < written; k++) ops.push({ kind: 'match', word: script[i + k], said: said[j] });
      i += written;
      j++;
      continue;
    }
    if (i < n && j < m && !sameWord(s[i], t[j]) && !filler[j] && wrongCost + cost[i + 1][j + 1] === here) {
      ops.push({ kind: 'swap', word: script[i], said: said[j] });
      i++;
      j++;
      continue;
    }
    if (i < n && wrongCost + cost[i + 1][j] === here) {
      ops.push({ kind: 'miss', word: script[i] });
      i++;
      continue;
    }
    ops.push({ kind: 'extra', said: said[j] });
    j++;
  }
  return ops;
}

/** The share of counted words matched; extra fillers do not count. */
export function wordScore(ops: readonly WordOp[]): number {
  const counted = ops.filter((op) => !(op.kind === 'extra' && isFiller(op.said)));
  if (counted.length === 0) return 1;
  return counted.filter((op) => op.kind === 'match').length / counted.length;
}

export function nextCue(cue: Cue, score: number): Cue {
  if (score >= 0.95) return Math.min(3, cue + 1) as Cue;
  if (score < 0.7) return Math.max(0, cue - 1) as Cue;
  return cue;
}

export interface LineRecord {
  id: string;
  cue: Cue;
  best: number;
  tries: number;
  mastered: boolean;
}

export interface MemoriseRun {
  lines: LineRecord[];
  queue: string[];
}

export function newRun(lines: readonly Pick<ScriptLine, 'id'>[]): MemoriseRun {
  return {
    lines: lines.map((l) => ({ id: l.id, cue: 0, best: 0, tries: 0, mastered: false })),
    queue: lines.map((l) => l.id),
  };
}

/** The run after one try at a line: its help level and best, and where it goes in the queue. */
export function recordTry(run: MemoriseRun, lineId: string, ops: readonly WordOp[]): MemoriseRun {
  const line = run.lines.find((l) => l.id === lineId);
  if (!line) return run;
  const score = wordScore(ops);
  const learnt = line.mastered || (line.cue === 3 && score >= 0.95);
  const next: LineRecord = {
    ...line,
    cue: learnt ? 3 : nextCue(line.cue, score),
    best: Math.max(line.best, score),
    tries: line.tries + 1,
    mastered: learnt,
  };
  const lines = run.lines.map((l) => (l.id === lineId ? next : l));
  if (line.mastered) return { lines, queue: run.queue };
  const queue = run.queue.filter((id) => id !== lineId);
  if (!learnt) {
    if (score < 0.9) queue.splice(Math.min(2, queue.length), 0, lineId);
    else queue.push(lineId);
  }
  return { lines, queue };
}

export interface LineResult {
  id: string;
  score: number;
  missed: string[];
}

/** The whole text said from memory, judged line by line. */
export function checkWhole(
  lines: readonly ScriptLine[],
  said: string,
): { ops: WordOp[]; score: number; perLine: LineResult[] } {
  const owner = lines.flatMap((l, at) => l.words.map(() => at));
  const ops = alignWords(
    lines.flatMap((l) => l.words),
    spokenTokens(said),
  );
  const tally = lines.map(() => ({ total: 0, matched: 0, missed: [] as string[] }));
  let passed = 0;
  let last = 0;
  for (const op of ops) {
    if (op.kind === 'extra') {
      if (!isFiller(op.said) && tally.length) tally[last].total++;
      continue;
    }
    last = owner[passed++];
    const t = tally[last];
    t.total++;
    if (op.kind === 'match') t.matched++;
    else t.missed.push(op.word);
  }
  return {
    ops,
    score: wordScore(ops),
    perLine: lines.map((l, at) => ({
      id: l.id,
      score: tally[at].total ? tally[at].matched / tally[at].total : 1,
      missed: tally[at].missed,
    })),
  };
}

/** What Vessa says after a try at a line. */
export function tryFeedback(ops: readonly WordOp[], score: number): string {
  const off = ops.filter((op) => op.kind === 'miss' || op.kind === 'swap').length;
  if (score >= 0.95) return 'Perfect.';
  if (off === 1) return 'One word off.';
  if (score >= 0.7) return off > 0 ? `${off} words off.` : 'Close. Leave out the extra words.';
  return "Let's try that one again.";
}
