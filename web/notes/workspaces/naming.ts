// Names inside the notes folder: file and folder segments, unit and week folders, and the text
// cleaning every workspace file shares.
import { VaultError } from '../errors';
import { skippedFolders } from '../paths';

/** A workspace failure; its message is a sentence shown to the student unchanged. */
export class WorkspaceError extends VaultError {
  constructor(message: string) {
    super(message);
    this.name = 'WorkspaceError';
  }
}

export const UNIT_NOTE = '_unit.md';
export const LECTURES_DIR = 'Lectures';
export const TUTORIALS_DIR = 'Tutorials';
export const ASSIGNMENTS_DIR = 'Assignments';
export const EXAM_DIR = 'Exam';
export const ASSIGNMENT_NOTE = '_assignment.md';
export const WORKSPACE_DIRS = ['files', '_extracted', 'versions', 'marking'] as const;
export const WORKSPACE_STATE = '_workspace.json';
export const MAX_ADD_BYTES = 209_715_200;
export const MAX_BRAINSTORM = 60_000;
export const AI_GENERATED_BY = 'lumora-ai';

/** Top-level folders that hold the app's or other tools' files, never a unit (case matters). */
export const notUnitFolders: readonly string[] = ['_lumora', '_tavelo', 'Chats', 'Memory', ...skippedFolders];

const controls = /[\u0000-\u001f\u007f-\u009f]/g;

function cutChars(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length > max ? chars.slice(0, max).join('') : text;
}

/** A safe single file or folder name; `fallback` when nothing safe is left. */
export function sanitiseSegment(value: unknown, fallback = 'Untitled'): string {
  let s = value == null ? '' : String(value);
  s = s
    .replace(controls, ' ')
    .replace(/\.{2,}/g, '.')
    .replace(/[/\\]/g, '-')
    .replace(/[:*?"<>|]/g, '-')
    .replace(/[#^[\]]/g, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/^[.\s]+|[.\s]+$/g, '');
  if (Array.from(s).length > 80) s = cutChars(s, 80).replace(/[.\s]+$/, '');
  // Names Windows keeps for devices; a synced copy of the folder could not hold them.
  if (/^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])$/i.test(s)) s = '_' + s;
  if (s === '' || s.includes('..') || s.includes('/') || s.includes('\\')) return fallback;
  return s;
}

/** The folder name of a unit code; case is kept. */
export function unitFolder(code: unknown): string {
  const name = sanitiseSegment(code, '');
  if (name === '' || !/[A-Za-z0-9]/.test(name)) throw new WorkspaceError('Unknown unit');
  if (notUnitFolders.includes(name)) throw new WorkspaceError(`"${name}" is not a unit folder`);
  return name;
}

/** The two-digit week and its folder ("Week 07"). */
export function weekFolder(week: unknown): { week: string; dir: string } {
  let n = NaN;
  if (typeof week === 'number') n = week;
  else if (typeof week === 'string' && week.trim() !== '') n = Number(week.trim());
  if (!Number.isInteger(n) || n < 0 || n > 99) {
    throw new WorkspaceError('Week must be a number between 0 and 99');
  }
  const two = String(n).padStart(2, '0');
  return { week: two, dir: `Week ${two}` };
}

/** Checks a path relative to the notes folder before any workspace operation touches it. */
export function checkSafePath(path: string): string {
  const ok =
    typeof path === 'string' &&
    path !== '' &&
    !path.startsWith('/') &&
    path.split('/').every((s) => s !== '' && s !== '.' && s !== '..' && !s.includes('\\'));
  if (!ok) throw new WorkspaceError('Unsafe note path');
  return path;
}

let sydneyDay: Intl.DateTimeFormat | null = null;

/** "YYYY-MM-DD" of an instant on the calendar in Sydney. */
export function sydneyDate(date: Date = new Date()): string {
  sydneyDay ??= new Intl.DateTimeFormat('en-AU', {
    timeZone: 'Australia/Sydney',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  });
  const part: Record<string, string> = {};
  for (const p of sydneyDay.formatToParts(date)) part[p.type] = p.value;
  return `${part.year}-${part.month}-${part.day}`;
}

export function isoNow(): string {
  return new Date().toISOString();
}

/** One line of at most `max` characters. */
export function singleLine(value: unknown, max = 200): string {
  const s = typeof value === 'string' ? value : value == null ? '' : String(value);
  return cutChars(s.replace(controls, ' ').replace(/\s+/g, ' ').trim(), max);
}

/** A block of text with its line breaks kept, cut with "…" past `max` characters. */
export function blockText(value: unknown, max = 200_000): string {
  const s = (typeof value === 'string' ? value : value == null ? '' : String(value))
    .replace(/\r\n?/g, '\n')
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f]/g, '')
    .trim();
  return Array.from(s).length > max ? cutChars(s, max) + '…' : s;
}

/** A Markdown table cell: one line, pipes escaped, "-" when empty. */
export function tableCell(value: unknown): string {
  const s = singleLine(value, Infinity).replace(/\|/g, '\\|');
  return s === '' ? '-' : s;
}

/** A learning-platform id: digits only, else null. */
export function numericId(value: unknown): string | null {
  const s = typeof value === 'number' ? String(value) : typeof value === 'string' ? value.trim() : '';
  return /^\d+$/.test(s) ? s : null;
}

/** An https address that cannot break out of a quoted value or a link, else null. */
export function secureAddress(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const s = value.trim();
  if (!/^https:\/\//i.test(s) || /[\s"<>]/.test(s)) return null;
  return s.replace(controls, '');
}

export function finiteNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value.trim());
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

export function wordCount(text: string): number {
  return text.split(/\s+/).filter((piece) => /[\p{L}\p{N}]/u.test(piece)).length;
}
