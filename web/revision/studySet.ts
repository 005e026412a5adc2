// The study-set note: a title, a summary, flashcards and practice questions in one Markdown file
// the student can read and edit. What is written reads back as the same set.
import { quoteFrontmatterValue, splitFrontmatter, splitLines } from '../notes/frontmatter';
import { collapse } from './keys';
import { frontmatterValue } from './weekNotes';

export interface StudyCard {
  front: string;
  back: string;
}

export interface StudyQuestion {
  prompt: string;
  answer: string;
}

export interface StudySet {
  /** The note path in the notes folder; null before the set is first saved. */
  path: string | null;
  unit: string | null;
  title: string;
  summary: string;
  cards: StudyCard[];
  questions: StudyQuestion[];
  /** Made by the assistant. */
  ai: boolean;
  /** "YYYY-MM-DD" or "". */
  created: string;
  sources: string[];
}

export const untitledSet = 'Untitled set';
export const aiMark = 'lumora-ai';

/** Whether a path is a study set's: its last two parts are `Revise` and a Markdown file. */
export function isSetPath(path: string): boolean {
  const parts = path.replace(/^\/+/, '').split('/');
  return (
    parts.length >= 2 &&
    parts[parts.length - 2].toLowerCase() === 'revise' &&
    /\.md$/i.test(parts[parts.length - 1])
  );
}

/** The unit of a set path: the first part of unit/Revise/name.md, else null. */
export function unitOfSetPath(path: string): string | null {
  const parts = path.replace(/^\/+/, '').split('/');
  return parts.length === 3 && isSetPath(path) ? parts[0] : null;
}

const once = (head: string) =>
  collapse(head)
    .replace(/^\d+[.)]\s*/, '')
    .replace(/^\*\*(.*)\*\*$/, '$1')
    .trim();

/**
 * An item heading as the reader takes it: white space collapsed, a leading "1." or "1)" and a
 * wholly bold head undone. Applied until nothing changes, so a cleaned head reads back as itself.
 */
export function cleanHead(head: string): string {
  let current = collapse(head);
  for (;;) {
    const next = once(current);
    if (next === current) return current;
    current = next;
  }
}

type Section = 'summary' | 'cards' | 'questions' | null;

const sectionNames: Record<string, Section> = {
  summary: 'summary',
  cards: 'cards',
  flashcards: 'cards',
  questions: 'questions',
  'practice questions': 'questions',
  practice: 'questions',
};

// Lines that the reader would take for a heading of its own. Inside a back or a summary they are
// written behind a backslash and read back without it, so the text comes back as it was.
const summaryStructure = /^\\*#{1,2} /;
const itemStructure = /^\\*#{1,3} /;
const escapeLines = (text: string, structure: RegExp) =>
  splitLines(text)
    .map((line) => (structure.test(line) ? `\\${line}` : line))
    .join('\n');
const unescapeLine = (line: string, structure: RegExp) =>
  line.startsWith('\\') && structure.test(line) ? line.slice(1) : line;

/** The set a note's text holds; the path, when given, supplies the unit and the title's fallback. */
export function parseStudySet(text: string, path: string | null = null): StudySet {
  const { frontmatter, body } = splitFrontmatter(text);
  let title = '';
  let section: Section = null;
  const summary: string[] = [];
  const items: { section: 'cards' | 'questions'; head: string; body: string[] }[] = [];
  let current: (typeof items)[number] | null = null;
  for (const line of splitLines(body)) {
    const h1 = /^# (.*)$/.exec(line);
    if (h1) {
      if (!title) title = collapse(h1[1]);
      section = null;
      current = null;
      continue;
    }
    const h2 = /^## (.*)$/.exec(line);
    if (h2) {
      const name = collapse(h2[1]).toLowerCase().replace(/[:.]$/, '');
      section = sectionNames[name] ?? null;
      current = null;
      continue;
    }
    if (section === 'summary') {
      summary.push(unescapeLine(line, summaryStructure));
      continue;
    }
    if (section === null) continue;
    const h3 = /^### (.*)$/.exec(line);
    if (h3) {
      current = { section, head: cleanHead(h3[1]), body: [] };
      items.push(current);
      continue;
    }
    current?.body.push(unescapeLine(line, itemStructure));
  }
  const kept = items
    .map((i) => ({ ...i, text: i.body.join('\n').trim() }))
    .filter((i) => i.head !== '' && i.text !== '');
  const fileName = path ? path.slice(path.lastIndexOf('/') + 1).replace(/\.md$/i, '') : '';
  return {
    path,
    unit: frontmatterValue(frontmatter, 'unit') || (path ? unitOfSetPath(path) : null),
    title: title || fileName || untitledSet,
    summary: summary.join('\n').trim(),
    cards: kept.filter((i) => i.section === 'cards').map((i) => ({ front: i.head, back: i.text })),
    questions: kept.filter((i) => i.section === 'questions').map((i) => ({ prompt: i.head, answer: i.text })),
    ai: frontmatterValue(frontmatter, 'generated_by') === aiMark,
    created: frontmatterValue(frontmatter, 'created') ?? '',
    sources: (frontmatterValue(frontmatter, 'source') ?? '')
      .split(',')
      .map((s) => s.trim())
      .filter(Boolean),
  };
}

/** A source name as the note holds it: its commas would split it into two names on reading. */
export const sourceName = (name: string): string => collapse(name.replace(/,/g, ' '));

/** The note text of a set; `day` is the created date when the set has none. */
export function studySetMarkdown(set: StudySet, day: string): string {
  const unit = set.unit ? collapse(set.unit) : '';
  const tags = ['revise', 'tavelo', 'flashcards', ...(unit ? [unit.toLowerCase()] : [])];
  const lines = ['---', `tags: [${tags.join(', ')}]`];
  if (unit) lines.push(`unit: ${unit}`);
  lines.push(`created: ${set.created || day}`);
  if (set.ai) lines.push(`generated_by: ${aiMark}`);
  const sources = set.sources.map(sourceName).filter(Boolean);
  if (sources.length > 0) lines.push(`source: ${quoteFrontmatterValue(sources.join(', '))}`);
  lines.push('---', '', `# ${collapse(set.title) || untitledSet}`, '');
  const summary = set.summary.trim();
  if (summary) lines.push('## Summary', '', escapeLines(summary, summaryStructure), '');
  const cards = set.cards
    .map((c) => ({ head: cleanHead(c.front), text: c.back.trim() }))
    .filter((c) => c.head && c.text);
  if (cards.length > 0) {
    lines.push('## Cards', '');
    for (const c of cards) lines.push(`### ${c.head}`, escapeLines(c.text, itemStructure), '');
  }
  const questions = set.questions
    .map((q) => ({ head: cleanHead(q.prompt), text: q.answer.trim() }))
    .filter((q) => q.head && q.text);
  if (questions.length > 0) {
    lines.push('## Questions', '');
    for (const q of questions) lines.push(`### ${q.head}`, escapeLines(q.text, itemStructure), '');
  }
  return lines.join('\n');
}

/** "3 cards, 1 question"; a part is left out when it is zero. */
export function studySetCounts(set: Pick<StudySet, 'cards' | 'questions'>): string {
  const parts: string[] = [];
  const n = set.cards.length;
  const q = set.questions.length;
  if (n) parts.push(`${n} ${n === 1 ? 'card' : 'cards'}`);
  if (q) parts.push(`${q} ${q === 1 ? 'question' : 'questions'}`);
  return parts.join(', ');
}

export const isEmptySet = (set: StudySet): boolean =>
  set.cards.length === 0 && set.questions.length === 0 && set.summary.trim() === '';

const frontKey = (front: string) => collapse(front).toLowerCase();

/** The set without the cards whose fronts are in the list (compared collapsed and lower-cased). */
export function withoutCards(set: StudySet, fronts: readonly string[]): StudySet {
  const drop = new Set(fronts.map(frontKey));
  return { ...set, cards: set.cards.filter((c) => !drop.has(frontKey(c.front))) };
}

/** Newest first by created date (as text), then by title. */
export function sortSets<S extends Pick<StudySet, 'created' | 'title'>>(sets: readonly S[]): S[] {
  return [...sets].sort((a, b) =>
    a.created !== b.created ? (a.created < b.created ? 1 : -1) : a.title.localeCompare(b.title),
  );
}
