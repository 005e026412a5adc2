// The teach-back reply carries its verdict and a proposed card on lines of their own; they are
// read off the final text and never spoken or shown while the reply streams.

export type Verdict = 'right' | 'partly' | 'wrong';

export interface TurnCard {
  front: string;
  back: string;
}

const verdictLine = /^\s*VERDICT:\s*(right|partly|wrong)\s*$/i;
const cardLine = /^\s*CARD:(.*?)\|\|(.*)$/i;

const isTag = (line: string) => verdictLine.test(line) || cardLine.test(line);

/** A last line that may still turn into a tag once more text comes. */
function mayBecomeTag(line: string): boolean {
  const head = line.replace(/^\s+/, '').toUpperCase();
  if (!head) return false;
  return ['VERDICT:', 'CARD:'].some((tag) => tag.startsWith(head) || head.startsWith(tag));
}

export function stripTurnTags(text: string): string {
  const lines = text.split('\n');
  const last = lines.pop() ?? '';
  const kept = lines.filter((line) => !isTag(line));
  if (!mayBecomeTag(last)) kept.push(last);
  return kept.join('\n').trim();
}

export function parseTurnTags(text: string): {
  spoken: string;
  verdict: Verdict | null;
  card: TurnCard | null;
} {
  let verdict: Verdict | null = null;
  let card: TurnCard | null = null;
  const spoken: string[] = [];
  for (const line of text.split('\n')) {
    const v = verdictLine.exec(line);
    const c = v ? null : cardLine.exec(line);
    if (v) verdict = v[1].toLowerCase() as Verdict;
    else if (c) card = { front: c[1].trim(), back: c[2].trim() };
    else spoken.push(line);
  }
  return { spoken: spoken.join('\n').trim(), verdict, card };
}

export const verdictText = (v: Verdict) => (v === 'partly' ? 'partly right' : v);
