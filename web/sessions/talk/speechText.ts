// What of a Markdown answer the voice may say, and where a sentence ends, so an answer can be
// spoken while it is still being written without reading out half a link or a table.

const neverEnds = new Set(
  'e.g. i.e. viz. cf. vs. dr. mr. mrs. ms. mx. prof. st. mt. fr. rev. sr. jr. fig. figs. eq. eqs. approx. ca. sec. ch. vol. pp. ed. eds. ref. refs.'.split(
    ' ',
  ),
);
const mayEnd = new Set(
  'etc. al. a.m. p.m. inc. ltd. co. corp. no. nos. jan. feb. mar. apr. jun. jul. aug. sep. sept. oct. nov. dec. mon. tue. tues. wed. thu. thur. thurs. fri. sat. sun.'.split(
    ' ',
  ),
);

export const speakableLimit = 700;
export const restOnScreenText = 'The rest is on screen.';

export function markdownToSpeech(text: string): string {
  return text
    .replace(/```[\s\S]*?```/g, ' ')
    .replace(/^[ \t]*\|.*\|[ \t]*$/gm, ' ')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[\[([^\]|]+)(?:\|([^\]]+))?\]\]/g, (_, target: string, alias?: string) => alias ?? target)
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/^[ \t]*(?:[-*+•]|\d+[.)])\s+/gm, '')
    .replace(/[*_`#>]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** Cuts what a streaming answer has only begun: an open code block, a table row, a link. */
export function trimUnfinishedMarkdown(text: string): string {
  let out = text;
  const fences = out.split('```').length - 1;
  if (fences % 2 === 1) out = out.slice(0, out.lastIndexOf('```'));
  const lastBreak = out.lastIndexOf('\n');
  if (/^\s*\|/.test(out.slice(lastBreak + 1))) out = out.slice(0, Math.max(0, lastBreak));
  const open = out.lastIndexOf('[');
  if (open >= 0) {
    const close = out.indexOf(']', open);
    if (close < 0) out = out.slice(0, open);
    else if (out[close + 1] === '(' && out.indexOf(')', close + 2) < 0) out = out.slice(0, open);
  }
  return out;
}

export function speechTextOf(text: string, done: boolean): string {
  return markdownToSpeech(done ? text : trimUnfinishedMarkdown(text));
}

const closers = `"'”’)]`;
const openers = `"'“‘([`;

function startsWithCapital(rest: string, complete: boolean): boolean {
  const t = rest.replace(/^\s+/, '');
  if (!t) return complete;
  let i = 0;
  while (i < t.length && openers.includes(t[i])) i++;
  const c = t[i];
  return c !== undefined && c !== c.toLowerCase() && c === c.toUpperCase();
}

/** The end of the last whole sentence in the text, or 0. */
export function lastSentenceEnd(text: string, complete: boolean): number {
  const run = /[.!?]+[“”"'’)\]]*(?=\s|$)/g;
  let last = 0;
  for (let m = run.exec(text); m; m = run.exec(text)) {
    const end = m.index + m[0].length;
    if (end === text.length && !complete) continue;
    const marks = [...m[0]].filter((c) => !closers.includes(c)).join('');
    const capital = startsWithCapital(text.slice(end), complete);
    let ends: boolean;
    if (/[!?]/.test(marks)) ends = true;
    else if (marks.length > 1) ends = capital;
    else {
      const before = text.slice(0, m.index + 1);
      const raw = before.slice(before.search(/\S*$/));
      let word = raw;
      while (word && openers.includes(word[0])) word = word.slice(1);
      const lower = word.toLowerCase();
      if (neverEnds.has(lower) || /^\p{Lu}\.$/u.test(word)) ends = false;
      else if (mayEnd.has(lower) || /^(?:\p{L}\.){2,}$/u.test(word)) ends = capital;
      else ends = true;
    }
    if (ends) last = end;
  }
  return last;
}

/** The part of an answer to speak: whole sentences, at most 700 characters, and a note when cut. */
export function speechChunk(text: string, done: boolean): string {
  const all = speechTextOf(text, done);
  const long = all.length > speakableLimit;
  let chunk = long ? all.slice(0, speakableLimit) : all;
  if (!done || long) chunk = chunk.slice(0, lastSentenceEnd(chunk, done));
  if (long && done) chunk = `${chunk} ${restOnScreenText}`;
  return chunk.trim();
}

export interface SpeechSink {
  push(text: string): void;
  end(): void;
}

/** Fills a voice stream from a growing answer, pushing only what is new. */
export class SpeechFeeder {
  private queued = 0;
  private ended = false;
  constructor(private readonly sink: SpeechSink) {}

  update(text: string, done: boolean): string {
    const chunk = speechChunk(text, done);
    if (chunk.length > this.queued) {
      this.sink.push(chunk.slice(this.queued));
      this.queued = chunk.length;
    }
    if (done) this.close();
    return chunk;
  }

  close(): void {
    if (this.ended) return;
    this.ended = true;
    this.sink.end();
  }
}
