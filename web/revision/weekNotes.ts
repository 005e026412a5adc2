// Notes of a unit's teaching-week folders: where they sit and what they hold.
import { splitFrontmatter, splitLines } from '../notes/frontmatter';
import { weekOfModuleName } from '../notes/workspaces/weeks';

export type WeekKind = 'lecture' | 'tutorial';

export const fileKinds = [
  'notes',
  'clean',
  'summary',
  'practice',
  'transcript',
  'questions',
  'attempt',
  'solution',
  'review',
  'cards',
] as const;
export type FileKind = (typeof fileKinds)[number] | 'other';

export interface WeekNotePlace {
  unit: string;
  kind: WeekKind;
  week: number;
  file: FileKind;
}

const pad2 = (n: number) => String(n).padStart(2, '0');
export const weekLabel = (week: number): string => `Week ${pad2(week)}`;
export const shortWeekLabel = (week: number): string => `W${pad2(week)}`;

/** Where a week note sits: unit/Lectures|Tutorials/<week folder>/<file>.md, else null. */
export function weekNotePath(path: string): WeekNotePlace | null {
  const parts = path.replace(/^\/+/, '').split('/');
  if (parts.length !== 4) return null;
  const [unit, folder, weekFolder, file] = parts;
  const lower = folder.toLowerCase();
  if (!unit || (lower !== 'lectures' && lower !== 'tutorials')) return null;
  if (!/\.md$/i.test(file)) return null;
  const week = weekOfModuleName(weekFolder);
  if (week === null) return null;
  const stem = file.slice(0, -3).toLowerCase();
  const kind = (fileKinds as readonly string[]).includes(stem) ? (stem as FileKind) : 'other';
  return { unit, kind: lower === 'tutorials' ? 'tutorial' : 'lecture', week, file: kind };
}

export interface WeekNote extends WeekNotePlace {
  path: string;
  words: number;
  ai: boolean;
  flagged: boolean;
  headings: string[];
}

export const wordCount = (text: string): number => text.split(/\s+/).filter(Boolean).length;

/** A front-matter value by key (any case): trimmed, one pair of surrounding quotes undone. */
export function frontmatterValue(frontmatter: string, key: string): string | null {
  const wanted = key.toLowerCase();
  for (const line of splitLines(frontmatter)) {
    const colon = line.indexOf(':');
    if (colon < 0 || line.slice(0, colon).trim().toLowerCase() !== wanted) continue;
    return unquote(line.slice(colon + 1).trim());
  }
  return null;
}

/**
 * One leading and one trailing quote removed. A double-quoted value is read the way it is
 * written, with its backslash escapes undone, so saving it again does not add backslashes.
 */
export function unquote(value: string): string {
  if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) {
    return value.slice(1, -1).replace(/\\(["\\])/g, '$1');
  }
  return value.replace(/^["']/, '').replace(/["']$/, '');
}

export const isAiNote = (frontmatter: string): boolean =>
  frontmatterValue(frontmatter, 'generated_by') === 'lumora-ai';

const yes = (v: string | null) => v !== null && /^(true|yes)$/i.test(v);

/** The week note at this path, or null when the path is not one. */
export function readWeekNote(path: string, text: string): WeekNote | null {
  const place = weekNotePath(path);
  if (!place) return null;
  const { frontmatter, body } = splitFrontmatter(text);
  const headings: string[] = [];
  for (const line of splitLines(body)) {
    const m = /^#{1,3}[ \t]+(.*\S)/.exec(line);
    if (m) headings.push(m[1].trim());
    if (headings.length === 12) break;
  }
  return {
    ...place,
    path: path.replace(/^\/+/, ''),
    words: wordCount(body),
    ai: isAiNote(frontmatter),
    flagged:
      yes(frontmatterValue(frontmatter, 'revise')) ||
      yes(frontmatterValue(frontmatter, 'exam_revision')) ||
      /(^|\s)#revise(?![\p{L}\p{N}_/-])/iu.test(body),
    headings,
  };
}

const tutorialTitle = /tutorial|workshop|practical|problem\s*set|exercise|questions?\b/i;

/** Whether a learning-platform item of a week is tutorial material rather than lecture material. */
export const isTutorialItem = (title: string): boolean => tutorialTitle.test(title);
