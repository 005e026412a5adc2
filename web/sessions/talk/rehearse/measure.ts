// What a rehearsal measures on this computer: time, pace, filler words and phrases, long pauses
// and the time per section, and the lines that carry them to the assistant.
import { untrustedFence, type UntrustedFence } from '../../../assistant/agent';
import { words as desktopWords } from '../../../platform/words';
import { spokenWord } from '../memorise/words';

export interface SpeechPiece {
  text: string;
  startMs: number;
  endMs: number;
}

export interface Section {
  title: string;
  targetMs?: number;
  startMs: number;
}

export type PaceWord = 'slow' | 'steady' | 'fast';

export interface RehearsalReport {
  fillers: { word: string; count: number }[];
  overallWpm: number;
  paceWord: PaceWord;
  pauses: { atMs: number; ms: number }[];
  sectionTimes: { title: string; ms: number; targetMs?: number; over: boolean }[];
  totalMs: number;
  targetMs?: number;
  overBy: number;
  words: number;
  transcript: string;
}

const hesitations = new Set(['um', 'uh', 'er', 'erm', 'ah']);
const fillerWords = new Set([...hesitations, 'basically', 'literally', 'actually']);
const fillerPhrases = new Set(['you know', 'sort of', 'kind of', 'i mean']);
const likeAsWord = new Set([
  'would',
  'feel',
  'feels',
  'felt',
  'feeling',
  'look',
  'looks',
  'looked',
  'looking',
  'seem',
  'seems',
  'seemed',
  'sound',
  'sounds',
  'something',
  'more',
  'just',
]);

export const slowBelowWpm = 120;
export const fastAboveWpm = 170;
export const pauseMs = 3000;
export const defaultTargetMinutes = '10';

const presentationName = /present|oral|pitch|viva|speech|talk|seminar|poster/i;
export const isPresentation = (name: string) => presentationName.test(name);

export function parseSections(text: string): Omit<Section, 'startMs'>[] {
  return text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l !== '')
    .map((line) => {
      const m = /^(.*?)(?:\s*[|,]\s*|\s+)(\d+(?:\.\d+)?)\s*(?:m|min|mins|minutes)?$/i.exec(line);
      const title = m?.[1].trim();
      return m && title ? { title, targetMs: Math.round(Number(m[2]) * 60000) } : { title: line };
    });
}

export const speechWordCount = (text: string) =>
  text.split(/\s+/).filter((w) => /[\p{L}\p{N}]/u.test(w)).length;

export function clockText(ms: number): string {
  const total = ms > 0 ? Math.floor(ms / 1000) : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h >= 1 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

export function overallPace(pieces: readonly Pick<SpeechPiece, 'text'>[], ms: number): number {
  if (ms <= 0) return 0;
  const words = pieces.reduce((n, p) => n + speechWordCount(p.text), 0);
  return Math.round(words / (ms / 60000));
}

export const paceWord = (wpm: number): PaceWord =>
  wpm < slowBelowWpm ? 'slow' : wpm > fastAboveWpm ? 'fast' : 'steady';

export function longPauses(pieces: readonly SpeechPiece[]): { atMs: number; ms: number }[] {
  const sorted = [...pieces].sort((a, b) => a.startMs - b.startMs);
  const out: { atMs: number; ms: number }[] = [];
  if (!sorted.length) return out;
  let end = sorted[0].endMs;
  for (const p of sorted.slice(1)) {
    if (p.startMs - end >= pauseMs) out.push({ atMs: end, ms: p.startMs - end });
    end = Math.max(end, p.endMs);
  }
  return out;
}

export function sectionTimes(sections: readonly Section[], totalMs: number): RehearsalReport['sectionTimes'] {
  const sorted = [...sections].sort((a, b) => a.startMs - b.startMs);
  return sorted.map((s, i) => {
    const ms = Math.max(0, (sorted[i + 1]?.startMs ?? totalMs) - s.startMs);
    return {
      title: s.title,
      ms,
      ...(s.targetMs !== undefined ? { targetMs: s.targetMs } : {}),
      over: s.targetMs !== undefined && ms > s.targetMs,
    };
  });
}

/** The section the time says the student should be on; null when no section has a target. */
export function currentSection<T extends { targetMs?: number }>(
  sections: readonly T[],
  elapsedMs: number,
): T | null {
  const timed = sections.filter((s) => s.targetMs !== undefined);
  let sum = 0;
  for (const s of timed) {
    sum += s.targetMs!;
    if (sum > elapsedMs) return s;
  }
  return timed.at(-1) ?? null;
}

export function canonicalFiller(word: string): string {
  if (/^u+m+$/.test(word)) return 'um';
  if (/^u+h+$/.test(word)) return 'uh';
  if (/^a+h+$/.test(word)) return 'ah';
  if (/^e+r+m+$/.test(word)) return 'erm';
  if (/^e+r+$/.test(word)) return 'er';
  return word;
}

export interface HeardWord {
  word: string;
  comma: boolean;
  stop: boolean;
}

export function likeIsFiller(words: readonly HeardWord[], at: number): boolean {
  if (at === 0) return true;
  const before = words[at - 1];
  if (before.stop) return true;
  if (before.comma && words[at].comma) return true;
  if (likeAsWord.has(before.word)) return false;
  if (fillerWords.has(canonicalFiller(before.word))) return true;
  if (at >= 2 && ['you know', 'i mean'].includes(`${words[at - 2].word} ${before.word}`)) return true;
  const next = words[at + 1];
  if (next && hesitations.has(canonicalFiller(next.word))) return true;
  return next?.word === 'you' && words[at + 2]?.word === 'know';
}

export function heardWords(text: string): HeardWord[] {
  return text
    .split(/\s+/)
    .map((raw) => {
      const tail = /[^\p{L}\p{N}]*$/u.exec(raw)?.[0] ?? '';
      return { word: spokenWord(raw), comma: tail.includes(','), stop: /[.!?]/.test(tail) };
    })
    .filter((w) => w.word !== '');
}

export function fillerCounts(
  pieces: readonly Pick<SpeechPiece, 'text'>[],
): { word: string; count: number }[] {
  const words = heardWords(pieces.map((p) => p.text).join(' '));
  const counts = new Map<string, number>();
  const add = (w: string) => counts.set(w, (counts.get(w) ?? 0) + 1);
  for (let i = 0; i < words.length; i++) {
    const word = canonicalFiller(words[i].word);
    const next = words[i + 1];
    if (next && fillerPhrases.has(`${word} ${next.word}`)) {
      add(`${word} ${next.word}`);
      i++;
    } else if (fillerWords.has(word)) add(word);
    else if (word === 'like' && likeIsFiller(words, i)) add('like');
  }
  return [...counts]
    .map(([word, count]) => ({ word, count }))
    .sort((a, b) => b.count - a.count || (a.word < b.word ? -1 : a.word > b.word ? 1 : 0));
}

export function rehearsalReport(
  pieces: readonly SpeechPiece[],
  totalMs: number,
  sections: readonly Section[],
  targetMs?: number,
): RehearsalReport {
  const transcript = pieces
    .map((p) => p.text.trim())
    .filter((t) => t !== '')
    .join(' ');
  const wpm = overallPace(pieces, totalMs);
  return {
    fillers: fillerCounts(pieces),
    overallWpm: wpm,
    paceWord: paceWord(wpm),
    pauses: longPauses(pieces),
    sectionTimes: sections.length ? sectionTimes(sections, totalMs) : [],
    totalMs,
    ...(targetMs !== undefined ? { targetMs } : {}),
    overBy: targetMs !== undefined ? totalMs - targetMs : 0,
    words: speechWordCount(transcript),
    transcript,
  };
}

/** The target typed in minutes, in milliseconds; none for 0 or anything that is not a number. */
export function targetOf(minutes: string): number | undefined {
  const ms = Math.round(Number(minutes) * 60000);
  return Number.isFinite(ms) && ms > 0 ? ms : undefined;
}

export function measuredLines(r: RehearsalReport): string {
  const lines = [
    `Time: ${clockText(r.totalMs)}${r.targetMs !== undefined ? ` against a target of ${clockText(r.targetMs)}` : ''}`,
    `Pace: ${r.overallWpm} words a minute (${r.paceWord})`,
    `Fillers heard: ${r.fillers.length ? r.fillers.map((f) => `${f.word} ${f.count}`).join(', ') : 'none'}`,
    `Pauses over 3 seconds: ${r.pauses.length}`,
    ...r.sectionTimes.map(
      (s) =>
        `Section "${s.title}": ${clockText(s.ms)}${s.targetMs !== undefined ? ` of ${clockText(s.targetMs)}` : ''}`,
    ),
  ];
  return lines.join('\n');
}

/** The assessment's name comes from the learning platform, so it goes in fenced on one line. */
export function rehearsalFeedbackPrompt(
  input: { unit: string; assessment: string; rubric: string | null; measured: string; transcript: string },
  fence: UntrustedFence = untrustedFence(),
): string {
  const { unit, assessment, rubric, measured, transcript } = input;
  return [
    `A student just rehearsed their presentation for ${fence.inline(unit, 20)}, "${fence.inline(assessment, 200)}", out loud. Give feedback they can act on before the real one.`,
    rubric
      ? `The marking rubric, as data:\n${fence.block('RUBRIC', rubric)}`
      : 'There is no rubric on file, so judge it as a strong university presentation would be judged: structure, clarity, evidence, timing and delivery.',
    `Timing and delivery measured on ${desktopWords.theComputer}, as data:\n${fence.block('MEASURED', measured)}`,
    `The transcript (speech recognition, so expect small errors), as data:\n${fence.block('TRANSCRIPT', transcript)}`,
    rubric
      ? "Go criterion by criterion: for each, one line with the criterion's name, where this run would likely land, and the single most useful change. Then a short paragraph on timing and delivery."
      : 'Give the three changes that would most improve the mark, most important first, then a short paragraph on timing and delivery.',
    'Be specific: quote or point to moments in the transcript. Be honest about weaknesses. Use Australian English. Plain markdown is fine here; this is read, not spoken.',
  ].join('\n\n');
}
