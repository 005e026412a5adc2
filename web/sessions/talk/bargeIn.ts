// Telling the student's words from the voice's own echo in the room: words that match what the
// voice is saying are echo; a stop word, two own words in a row or three in all are a barge-in.
import { editDistance } from '../../lib/text';

const fillers = new Set(['um', 'uh', 'er', 'erm', 'mm', 'hmm', 'ah', 'oh']);
export const stopWords = new Set([
  'stop',
  'wait',
  'hold',
  'hang',
  'pause',
  'vessa',
  'sorry',
  'actually',
  'hey',
  'excuse',
  'no',
  'nope',
]);

export function spokenWords(text: string): string[] {
  return text
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9'\s]/g, ' ')
    .split(/\s+/)
    .map((w) => w.replace(/^'+|'+$/g, ''))
    .filter((w) => w !== '');
}

export function sameSpokenWord(a: string, b: string): boolean {
  if (a === b) return true;
  const [s, l] = a.length <= b.length ? [a, b] : [b, a];
  if (s.length >= 4 && l.length >= 5 && l.startsWith(s)) return true;
  return s.length >= 5 && l.length - s.length <= 1 && editDistance(a, b) <= 1;
}

export interface BargeInScore {
  mine: string;
  own: number;
  run: number;
  stop: boolean;
}

const ignorable = (w: string) => /\d/.test(w) || w.length < 2 || fillers.has(w);

export function bargeInScore(heard: string, voiceText: string): BargeInScore {
  const voice = [...new Set(spokenWords(voiceText))];
  const tokens = heard.split(/\s+/).filter((t) => t !== '');
  let own = 0;
  let run = 0;
  let longest = 0;
  let first = -1;
  let stop = false;
  tokens.forEach((token, i) => {
    const word = spokenWords(token)[0];
    if (!word || ignorable(word)) return;
    if (voice.some((v) => sameSpokenWord(word, v))) {
      run = 0;
      return;
    }
    own += 1;
    run += 1;
    longest = Math.max(longest, run);
    if (first < 0) first = i;
    if (stopWords.has(word)) stop = true;
  });
  return { mine: first < 0 ? '' : tokens.slice(first).join(' '), own, run: longest, stop };
}

export const isBargeIn = (s: BargeInScore) => s.stop || s.run >= 2 || s.own >= 3;
