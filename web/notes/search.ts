import { splitFrontmatter, splitLines } from './frontmatter';

export interface SearchableNote {
  path: string;
  title: string;
  text: string;
  mtime: number;
}

export interface SearchHit {
  path: string;
  title: string;
  snippet: string;
  score: number;
  mtime: number;
}

function occurrences(haystack: string, word: string, cap: number): number {
  let count = 0;
  let at = haystack.indexOf(word);
  while (at >= 0 && count < cap) {
    count++;
    at = haystack.indexOf(word, at + word.length);
  }
  return count;
}

/** Full-text search over indexed notes; every word has to occur in the text, title or path. */
export function searchIndex(notes: Iterable<SearchableNote>, query: string, limit = 25): SearchHit[] {
  const q = query.trim().toLowerCase();
  if (q.length < 2) return [];
  const words = q.split(/\s+/);
  const hits: (SearchHit & { note: SearchableNote })[] = [];
  for (const note of notes) {
    const text = note.text.toLowerCase();
    const title = note.title.toLowerCase();
    const path = note.path.toLowerCase();
    if (!words.every((w) => text.includes(w) || title.includes(w) || path.includes(w))) continue;
    let score = 0;
    for (const w of words) {
      if (title.includes(w)) score += 10;
      if (path.includes(w)) score += 4;
      score += occurrences(text, w, 10);
    }
    hits.push({ path: note.path, title: note.title, snippet: '', score, mtime: note.mtime, note });
  }
  hits.sort((a, b) => b.score - a.score || b.mtime - a.mtime);
  return hits
    .slice(0, Math.max(0, limit))
    .map(({ note, ...hit }) => ({ ...hit, snippet: snippet(plainText(note.text, note.title), words) }));
}

/** About 200 characters of plain text around the first place any word occurs. */
export function snippet(plain: string, words: readonly string[]): string {
  if (plain === '') return '';
  const lower = plain.toLowerCase();
  let hit = -1;
  for (const w of words) {
    const at = lower.indexOf(w);
    if (at >= 0 && (hit < 0 || at < hit)) hit = at;
  }
  if (hit < 0) hit = 0;
  let start = Math.max(0, hit - 60);
  if (start > 0) {
    const space = plain.indexOf(' ', start - 1);
    if (space >= 0 && space < hit) start = space + 1;
  }
  let end = Math.min(plain.length, start + 200);
  if (end < plain.length) {
    const space = plain.lastIndexOf(' ', end);
    if (space > hit) end = space;
  }
  const body = plain.slice(start, end).trim();
  return (start > 0 ? '…' : '') + body + (end < plain.length ? '…' : '');
}

const ruleLine = /^(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,})$/;
const tableSeparator = /^\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?$/;

function plainLine(source: string): string | null {
  const raw = source.trim();
  if (ruleLine.test(raw) || tableSeparator.test(raw)) return null;
  let line = source
    .replace(/^ {0,3}#{1,6}(?:\s+|$)/, '')
    .replace(/^[ \t]*(?:>[ \t]?)+/, '')
    .replace(/^[ \t]*(?:[-*+]|\d+[.)])[ \t]+(?:\[[ xX]\][ \t]+)?/, '');
  const trimmed = line.trim();
  if (trimmed === '') return null;
  if (trimmed.startsWith('|')) {
    line = trimmed
      .split('|')
      .map((cell) => cell.trim())
      .filter(Boolean)
      .join(' ');
  }
  line = line
    .replace(/!?\[\[([^\]|\r\n]*)\|([^\]\r\n]*)\]\]/g, '$2')
    .replace(/!?\[\[([^\]\r\n]+)\]\]/g, '$1')
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\*\*|__|`/g, '')
    .replace(/(^|[^\p{L}\p{N}*_])[*_](?=\S)([^*_]*?\S)[*_](?![\p{L}\p{N}])/gu, '$1$2')
    .trim();
  return line === '' ? null : line;
}

/** The note as plain words, for snippets: no front matter, markup, rules or repeated title. */
export function plainText(text: string, title: string): string {
  let { frontmatter, body } = splitFrontmatter(text);
  for (let i = 0; i < 3 && frontmatter !== ''; i++) ({ frontmatter, body } = splitFrontmatter(body));
  body = body.replace(/<!--[\s\S]*?-->/g, ' ');
  const lines: string[] = [];
  for (const source of splitLines(body)) {
    const line = plainLine(source);
    if (line !== null) lines.push(line);
  }
  if (lines.length > 0 && lines[0].toLowerCase() === title.toLowerCase()) lines.shift();
  return lines.join(' ').replace(/\s+/g, ' ').trim();
}
