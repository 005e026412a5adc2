// The rules behind a unit's weeks, files and notes pages: which week and stream a platform item
// belongs to, where its files are saved, which file paths may open, and how the unit's notes are
// grouped by week.
import type { CourseModule, MaterialsFolder, ModuleItem, ModuleItemType } from '../study/materials/materials';
import { weekOfModuleName } from '../study/materials/materials';
import { splitFrontmatter } from '../notes';
import { UNIT_NOTE } from '../notes/workspaces/naming';
import type { SessionStream } from '../shell/paths';

/** Still to do: not yet handed in or marked. */
export const isOpenStatus = (status: string) => status === 'todo' || status === 'doing';

export const itemTypeLabels: Partial<Record<ModuleItemType, string>> = {
  File: 'File',
  Page: 'Page',
  Assignment: 'Assignment',
  Quiz: 'Quiz',
  ExternalUrl: 'Link',
  SubHeader: 'Heading',
};

const tutorialWords = /\b(?:tutorials?|workshops?|practicals?|problem sets?|tutes?|labs?)\b/i;

/** The session an item belongs to: tutorial when its title or module says so, else lecture. */
export function streamOfItem(title: string, moduleName: string): SessionStream {
  return tutorialWords.test(title) || tutorialWords.test(moduleName) ? 'tutorial' : 'lecture';
}

/** The item's week: its module's, else a week named in its title. */
export function weekOfItem(moduleWeek: number | null, title: string): number | null {
  return moduleWeek ?? weekOfModuleName(title);
}

export type FolderKind = 'exam' | 'assignment' | 'tutorial' | 'lecture' | 'material';

export const materialFolders: Record<FolderKind, MaterialsFolder> = {
  lecture: 'Lectures',
  tutorial: 'Tutorials',
  assignment: 'Materials',
  exam: 'Materials',
  material: 'Materials',
};

/** Where a downloaded item is filed in the unit's folder. */
export function folderKindOfItem(title: string, module: Pick<CourseModule, 'name' | 'week'>): FolderKind {
  const text = `${title} ${module.name}`;
  if (/\b(?:exams?|revision)\b/i.test(text)) return 'exam';
  if (/\b(?:assignments?|brief|essay|report|submissions?)\b/i.test(text)) return 'assignment';
  if (tutorialWords.test(text)) return 'tutorial';
  if (module.week !== null || /\b(?:lectures?|slides?)\b/i.test(text)) return 'lecture';
  return 'material';
}

/** The files an item brings down: a File item its file, a Page item each file it embeds. */
export function downloadableIds(item: Pick<ModuleItem, 'type' | 'fileIds'>): string[] {
  return item.type === 'File' || item.type === 'Page' ? item.fileIds : [];
}

/**
 * The file page's path when it names a file inside the unit's own folder: relative, no
 * backslash, every segment a real name, the unit's code first and at least one more segment.
 */
export function unitFilePath(raw: string | null | undefined, code: string): string | null {
  if (!raw || raw.startsWith('/') || raw.includes('\\')) return null;
  const segments = raw.split('/');
  if (segments.length < 2) return null;
  if (segments.some((s) => s === '' || s === '.' || s === '..')) return null;
  return segments[0] === code ? raw : null;
}

export const unitFilePagePath = (code: string, path: string) =>
  `/units/${code.toUpperCase()}/file?path=${encodeURIComponent(path)}`;

// Session files start with a heading and a placeholder the student has not replaced yet.
const placeholders = new Set([
  'Your notes. Nothing in this file is ever rewritten by the app.',
  'Nothing recorded yet.',
  'Work the questions here before you look at the solution.',
  'Paste the released solution here.',
  'What you got wrong and why. Tutorial questions are what exams reuse, so this feeds Exams.',
]);

/** Whether a note holds the student's writing rather than an untouched session template. */
export function isWritten(text: string): boolean {
  const body = splitFrontmatter(text)
    .body.replace(/^\s*#[^\n]*\n?/, '')
    .trim();
  return body !== '' && !placeholders.has(body);
}

export interface UnitNote {
  path: string;
  title: string;
  /** Seconds since the epoch. */
  mtime: number;
  written: boolean;
  week: number | null;
  stream: SessionStream | null;
  /** The folders between the unit's folder and the note, joined with "/"; "" at the top. */
  folder: string;
  group: 'week' | 'other' | 'revision';
}

const weekDir = /^Week (\d{2})$/;

/** The notes of one unit's folder, each placed in its week, the revision group or the others. */
export function unitNotesOf(
  notes: Iterable<{ path: string; title: string; mtime: number; text: string }>,
  code: string,
): UnitNote[] {
  const prefix = `${code}/`;
  const found: UnitNote[] = [];
  for (const n of notes) {
    if (!n.path.startsWith(prefix)) continue;
    const parts = n.path.slice(prefix.length).split('/');
    // The unit's hub note is the folder's own, made when the unit is first opened: not a note.
    if (parts.length === 1 && parts[0].toLowerCase() === UNIT_NOTE) continue;
    const dirs = parts.slice(0, -1);
    const stream = dirs[0] === 'Lectures' ? 'lecture' : dirs[0] === 'Tutorials' ? 'tutorial' : null;
    const w = stream && dirs[1] ? weekDir.exec(dirs[1]) : null;
    const week = w && Number(w[1]) >= 1 && Number(w[1]) <= 13 ? Number(w[1]) : null;
    const revision = dirs[0] === 'Exam' || dirs.some((d) => d.toLowerCase() === 'revision');
    found.push({
      path: n.path,
      title: n.title,
      mtime: n.mtime,
      written: isWritten(n.text),
      week,
      stream: week === null ? null : stream,
      folder: dirs.join('/'),
      group: week !== null ? 'week' : revision ? 'revision' : 'other',
    });
  }
  return found.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

/** Weeks with written notes, of one stream or of either. */
export function weeksWithNotes(notes: readonly UnitNote[], stream?: SessionStream): Set<number> {
  const weeks = new Set<number>();
  for (const n of notes)
    if (n.week !== null && n.written && (!stream || n.stream === stream)) weeks.add(n.week);
  return weeks;
}

/** The first week whose fold starts open, and the weeks folded before it. */
export function earlierWeeks(anchor: number | null): number[] {
  if (anchor === null || anchor <= 2) return [];
  return Array.from({ length: anchor - 2 }, (_, i) => i + 1);
}

// What a note is found by, lower-cased once per note: a filter runs over every note at each key.
const matchTexts = new WeakMap<UnitNote, string[]>();

function matchTextsOf(note: UnitNote): string[] {
  let texts = matchTexts.get(note);
  if (!texts) {
    const weekTexts =
      note.week === null ? [] : [`week ${note.week}`, `week ${String(note.week).padStart(2, '0')}`];
    texts = [note.title, note.folder, ...weekTexts].map((t) => t.toLowerCase());
    matchTexts.set(note, texts);
  }
  return texts;
}

export function noteMatches(note: UnitNote, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return matchTextsOf(note).some((t) => t.includes(q));
}

export const manyNotes = 24;

/**
 * The groups open by default: all of them for a small unit; otherwise the two weeks changed most
 * recently, the week asked for, the selected note's week and the folders on its path.
 */
export function openByDefault(
  notes: readonly UnitNote[],
  { week, selected }: { week?: number | null; selected?: string | null } = {},
): { all: boolean; weeks: Set<number>; folders: Set<string> } {
  if (notes.length <= manyNotes) return { all: true, weeks: new Set(), folders: new Set() };
  const latest = new Map<number, number>();
  for (const n of notes) if (n.week !== null) latest.set(n.week, Math.max(latest.get(n.week) ?? 0, n.mtime));
  const weeks = new Set(
    [...latest]
      .sort((a, b) => b[1] - a[1] || a[0] - b[0])
      .slice(0, 2)
      .map(([w]) => w),
  );
  if (week) weeks.add(week);
  const folders = new Set<string>();
  const chosen = selected ? notes.find((n) => n.path === selected) : undefined;
  if (chosen?.week) weeks.add(chosen.week);
  if (chosen && chosen.group !== 'week') {
    const dirs = chosen.folder ? chosen.folder.split('/') : [];
    dirs.forEach((_, i) => folders.add(dirs.slice(0, i + 1).join('/')));
  }
  return { all: false, weeks, folders };
}
