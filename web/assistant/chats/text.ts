// The small text routines the chat files, memory notes and artifacts share.

const controls = /[\u0000-\u001f\u007f-\u009f]/g;

export function collapse(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/**
 * Over `limit` characters: cut to one less, back to the last space when that keeps more than 60%
 * of the limit, and closed with "…".
 */
export function cutAtPoint(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let cut = text.slice(0, limit - 1);
  const space = cut.lastIndexOf(' ');
  if (space > limit * 0.6) cut = cut.slice(0, space);
  return cut.trim() + '…';
}

/** Markdown as the plain text a title, a preview or a sentence is made from. */
export function markdownToPlain(text: string): string {
  return collapse(
    String(text ?? '')
      .replace(/```[\s\S]*?```/g, ' ')
      .replace(/`([^`\n]*)`/g, '$1')
      .replace(/\[\[([^\]|\n]+)(?:\|([^\]\n]*))?\]\]/g, (_m, target: string, shown?: string) =>
        shown !== undefined ? shown : target,
      )
      .replace(/!?\[([^\]\n]*)\]\([^)\n]*\)/g, '$1')
      .replace(/^ {0,3}#{1,6}\s+/gm, '')
      .replace(/^[ \t]*(?:[-*+]|\d+[.)])\s+/gm, '')
      .replace(/^[ \t]*> ?/gm, '')
      .replace(/\*\*([^*\n]+?)\*\*/g, '$1')
      .replace(/(^|\s)([*_])([^*_\n]+?)\2(?=\s|$|[.,;:!?)\]])/g, '$1$3'),
  );
}

function withoutAccents(text: string): string {
  return text.normalize('NFKD').replace(/[\u0300-\u036f]/g, '');
}

/** A lower-case name of letters, digits and hyphens; "untitled" when nothing is left. */
export function slugify(text: string, limit = 48): string {
  const slug = withoutAccents(collapse(String(text ?? '')).toLowerCase())
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, limit)
    .replace(/-+$/, '');
  return slug || 'untitled';
}

/** A file or folder name every synced disk can hold. */
export function safeName(text: string, fallback = 'Untitled'): string {
  let s = String(text ?? '')
    .replace(controls, ' ')
    .replace(/\.{2,}/g, '.')
    .replace(/[/\\:*?"<>|#^[\]]/g, '-');
  s = collapse(s).replace(/^[.\s]+|[.\s]+$/g, '');
  if (s.length > 80) s = s.slice(0, 80).replace(/[.\s]+$/, '');
  return s || fallback;
}

/**
 * Sentences of a plain text: a break after ".", "!" or "?" followed by white space or the end,
 * except a decimal point ("3. 5" stays whole when both sides are digits).
 */
export function sentencesOf(text: string): string[] {
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c !== '.' && c !== '!' && c !== '?') continue;
    const next = text[i + 1];
    if (next !== undefined && !/\s/.test(next)) continue;
    if (c === '.' && next !== undefined && /\d/.test(text[i - 1] ?? '')) {
      const after = /^\s+(\S)?/.exec(text.slice(i + 1));
      if (after?.[1] && /\d/.test(after[1])) continue;
    }
    out.push(text.slice(start, i + 1));
    start = i + 1;
  }
  out.push(text.slice(start));
  return out.map((s) => s.trim()).filter(Boolean);
}

const stopWords = new Set(
  'the a an and or of to in is are was were for on at it that this with you your be as by from'.split(' '),
);

function contentWords(text: string): Set<string> {
  return new Set(
    text
      .toLowerCase()
      .split(/[^\p{L}\p{N}]+/u)
      .filter((w) => w.length > 2 && !stopWords.has(w)),
  );
}

/** Shared content words over the smaller set's size; 0 when either has none. */
export function similarity(a: string, b: string): number {
  const x = contentWords(a);
  const y = contentWords(b);
  if (x.size === 0 || y.size === 0) return 0;
  let shared = 0;
  for (const w of x) if (y.has(w)) shared++;
  return shared / Math.min(x.size, y.size);
}

const requestPhrases = [
  'can you',
  'could you',
  'would you',
  'please',
  'pls',
  'help me',
  'i need',
  'i want',
  'tell me',
  'explain',
  "what's",
  'whats',
  'what is',
  'what are',
  'how do i',
  'how does',
  'how can i',
  'why does',
  'why is',
  'when is',
  'when does',
  'where is',
  'should i',
  'do i',
  'does',
];
const requestPattern = new RegExp(
  `^(?:${[...requestPhrases]
    .sort((a, b) => b.length - a.length)
    .map((p) => p.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
    .join('|')})\\s+`,
  'i',
);

export const untitledChat = 'Untitled chat';

/** A title from the first question: its first sentence without greeting or request phrase. */
export function chatTitle(turns: readonly { role: string; text: string }[]): string {
  const first = turns.find((t) => t.role === 'user' && t.text.trim() !== '');
  if (!first) return untitledChat;
  const plain = markdownToPlain(first.text)
    .replace(/^(?:hey|hi|hello|yo)[,!.\s]+/i, '')
    .replace(requestPattern, '')
    .replace(/[?!.]+$/, '');
  const sentence = sentencesOf(plain)[0] ?? plain;
  const title = cutAtPoint(sentence, 70);
  return title ? title[0].toUpperCase() + title.slice(1) : untitledChat;
}
