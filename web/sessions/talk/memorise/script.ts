// A script cut into short lines to learn one at a time: at each sentence end, and long sentences
// again near their middle, at a comma where there is one.
import { spokenTokens } from './words';

export interface ScriptLine {
  id: string;
  text: string;
  words: string[];
}

const abbreviations = new Set([
  'e.g',
  'i.e',
  'dr',
  'mr',
  'mrs',
  'ms',
  'prof',
  'vs',
  'cf',
  'st',
  'jr',
  'sr',
  'mt',
  'approx',
  'fig',
  'vol',
  'inc',
  'ltd',
  'viz',
]);

export function endsSentence(word: string, next?: string): boolean {
  const w = word.replace(/["'\u201D\u2019\u00BB\u203A)\]}]+$/u, '');
  if (!/[.!?;]$/.test(w)) return false;
  if (/[!?;]$/.test(w) || w.endsWith('..')) return true;
  const base = w
    .slice(0, -1)
    .replace(/^["'\u201C\u2018\u00AB\u2039([{]+/u, '')
    .toLowerCase();
  if (base === 'etc' || base === 'al') {
    if (!next) return true;
    return /^\p{Lu}/u.test(next.replace(/^[^\p{L}\p{N}]+/u, ''));
  }
  if (abbreviations.has(base) || /^\p{L}(?:\.\p{L})+$/u.test(base)) return false;
  return true;
}

const tokenLimit = 18;
const endsWithComma = /,["'\u201D\u2019\u00BB\u203A)\]}]*$/u;

export function splitLong(words: readonly string[]): string[][] {
  const counts = words.map((w) => spokenTokens(w).length);
  const total = counts.reduce((a, b) => a + b, 0);
  if (total <= tokenLimit || words.length === 1) return [[...words]];
  const half = total / 2;
  let best = { at: -1, off: Infinity };
  let comma = { at: -1, off: Infinity };
  let before = 0;
  for (let k = 1; k < words.length; k++) {
    before += counts[k - 1];
    const after = total - before;
    if (before === 0 || after === 0) continue;
    const off = Math.abs(before - half);
    if (off < best.off) best = { at: k, off };
    if (endsWithComma.test(words[k - 1]) && before >= 3 && after >= 3 && off < comma.off)
      comma = { at: k, off };
  }
  const cut = comma.at >= 0 ? comma.at : best.at;
  if (cut < 0) return [[...words]];
  return [...splitLong(words.slice(0, cut)), ...splitLong(words.slice(cut))];
}

export function scriptLines(text: string): ScriptLine[] {
  const pieces: string[][] = [];
  for (const row of text.split(/\r\n|\r|\n/)) {
    const words = row.split(/\s+/).filter((w) => w !== '');
    let gathered: string[] = [];
    words.forEach((word, i) => {
      gathered.push(word);
      if (endsSentence(word, words[i + 1])) {
        pieces.push(...splitLong(gathered));
        gathered = [];
      }
    });
    if (gathered.length) pieces.push(...splitLong(gathered));
  }
  return pieces
    .map((p) => p.join(' '))
    .map((text) => ({ text, words: spokenTokens(text) }))
    .filter((l) => l.words.length > 0)
    .map((l, i) => ({ id: `l${i}`, ...l }));
}

export type Cue = 0 | 1 | 2 | 3;

export const cueNames: Record<Cue, string> = {
  0: 'Whole line',
  1: 'First letters',
  2: 'First word',
  3: 'From memory',
};

/** The help shown for a line at a cue level: the whole line, first letters, the first word, nothing. */
export function lineHint(line: Pick<ScriptLine, 'text'>, cue: Cue): string {
  if (cue === 0) return line.text;
  if (cue === 3) return '';
  const words = line.text
    .split(/[\s\-\u2010-\u2015]+/)
    .map((w) => w.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, ''))
    .filter((w) => /[\p{L}\p{N}]/u.test(w));
  const signs = (w: string) => [...w].filter((c) => /[\p{L}\p{N}]/u.test(c));
  return words
    .map((w, i) => {
      const chars = signs(w);
      if (cue === 2) return i === 0 ? w : '_'.repeat(chars.length);
      return chars[0] + '_'.repeat(chars.length - 1);
    })
    .join(' ');
}
