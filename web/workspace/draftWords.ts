// The draft's words by heading, measured against the outline's targets.
import { splitFrontmatter } from '../notes/frontmatter';

export const countWords = (text: string): number => text.split(/\s+/).filter(Boolean).length;

export const normaliseTitle = (title: string) =>
  title
    .trim()
    .replace(/[\s:]+$/, '')
    .replace(/\s+/g, ' ')
    .toLowerCase();

export interface HeadingWords {
  title: string;
  words: number;
  /** The outline's target this heading is measured against, or null. */
  target: number | null;
}

export interface DraftWords {
  sections: HeadingWords[];
  /** Outline sections no heading took, with their targets (null for none). */
  notStarted: { title: string; target: number | null }[];
  hasHeadings: boolean;
}

const heading = /^#{1,6}[ \t]+(.*?)[ \t#]*$/;

export function wordsByHeading(
  draft: string,
  outline: readonly { title: string; target: number }[],
): DraftWords {
  const lines = splitFrontmatter(draft).body.split(/\r\n?|\n/);
  const sections: { title: string; lines: string[]; heading: boolean }[] = [
    { title: 'Opening', lines: [], heading: false },
  ];
  for (const line of lines) {
    const m = heading.exec(line);
    if (m) sections.push({ title: m[1], lines: [], heading: true });
    else sections[sections.length - 1].lines.push(line);
  }
  // Among outline sections of one title the first one's target counts, and only once.
  const targets = new Map<string, number>();
  for (const o of outline) {
    const key = normaliseTitle(o.title);
    if (!targets.has(key)) targets.set(key, o.target);
  }
  const taken = new Set<string>();
  const out: HeadingWords[] = [];
  for (const s of sections) {
    const words = countWords(s.lines.join('\n'));
    if (!s.heading && words === 0) continue;
    const key = normaliseTitle(s.title);
    let target: number | null = null;
    if (s.heading && targets.has(key) && !taken.has(key)) {
      taken.add(key);
      const t = targets.get(key)!;
      target = t > 0 ? t : null;
    }
    out.push({ title: s.title, words, target });
  }
  const listed = new Set<string>();
  const notStarted: DraftWords['notStarted'] = [];
  for (const o of outline) {
    const key = normaliseTitle(o.title);
    if (taken.has(key) || listed.has(key)) continue;
    listed.add(key);
    notStarted.push({ title: o.title, target: o.target > 0 ? o.target : null });
  }
  return { sections: out, notStarted, hasHeadings: sections.length > 1 };
}

export const wordsText = (n: number) => `${n.toLocaleString('en-AU')} ${n === 1 ? 'word' : 'words'}`;
