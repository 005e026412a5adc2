// The Study page's rules: its modes, which unit it opens on, the address it reads, and the lines
// its board and pickers show.
import type { NextUp } from '../shell/contracts/sessions';
import type { FrameAssessment } from '../shell/contracts/studyData';
import type { SessionsSlots } from '../shell/contracts/sessions';
import { isUnitCode, teachingWeek, type SessionStream } from '../shell/paths';
import { readLocal, writeLocal } from '../lib/storage';
import { words } from '../platform/words';
import { plural } from '../lib/text';
import { dueText } from '../ui/due';
import { weekdayShort } from '../study/terms/dates';
import { studyWeekOf } from '../study/terms/terms';
import type { TimetableEvent } from '../study/timetable/ics';
import { classKind, clock12 } from '../study/timetable/classes';

export const studyModes = [
  { id: 'lecture', label: 'Lecture' },
  { id: 'tutorial', label: 'Tutorial' },
  { id: 'exam', label: 'Exam prep' },
  { id: 'flashcards', label: 'Flashcards' },
  { id: 'assignment', label: 'Assignment' },
  { id: 'dump', label: 'Import notes' },
  { id: 'talk', label: 'Talk with Vessa' },
  { id: 'memorise', label: 'Memorise' },
] as const;

export type StudyMode = (typeof studyModes)[number]['id'];

export function isStudyMode(text: unknown): text is StudyMode {
  return studyModes.some((m) => m.id === text);
}

/** The session a mode shows beside the notes: the tutorial for its own mode, else the lecture. */
export const sessionStream = (mode: StudyMode | null | undefined): SessionStream =>
  mode === 'tutorial' ? 'tutorial' : 'lecture';

export const lastStudyKey = 'lumora-study-last';

export function readLastStudied(): string | null {
  const code = readLocal(lastStudyKey);
  return isUnitCode(code) ? code.toUpperCase() : null;
}

export function saveLastStudied(code: string): void {
  writeLocal(lastStudyKey, code.toUpperCase());
}

/** What the address asks of the page: the unit code, the week (1 to 13) and the mode. */
export function studyAddress(
  code: string | undefined,
  query: URLSearchParams,
  today: Date,
): { unit: string | null; week: number; mode: StudyMode | null } {
  const mode = query.get('mode');
  return {
    unit: isUnitCode(code) ? code.toUpperCase() : null,
    week: teachingWeek(query.get('week')) ?? studyWeekOf(today),
    mode: isStudyMode(mode) ? mode : null,
  };
}

export interface AutoStart {
  unit: string;
  stream: SessionStream;
  from: string;
}

/** Whether the navigation state carries an automatic start. */
export function isAutoStartState(state: unknown): state is { autoStart: AutoStart } {
  if (!state || typeof state !== 'object') return false;
  const a = (state as { autoStart?: unknown }).autoStart;
  if (!a || typeof a !== 'object') return false;
  const { unit, stream, from } = a as Record<string, unknown>;
  return (
    typeof unit === 'string' && (stream === 'lecture' || stream === 'tutorial') && typeof from === 'string'
  );
}

/**
 * The unit the page opens on without one in the address: the unit of the class on now, the one
 * last studied, the one whose next class this week comes first, else the first.
 */
export function pickStudyUnit({
  codes,
  onNow,
  last,
  now,
  events,
  nextUpByUnit,
}: {
  codes: readonly string[];
  onNow: string | null;
  last: string | null;
  now: Date;
  events: readonly TimetableEvent[] | null;
  nextUpByUnit?: SessionsSlots['nextUpByUnit'];
}): string | null {
  if (codes.length === 0) return null;
  const has = (code: string | null) =>
    code ? codes.find((c) => c.toUpperCase() === code.toUpperCase()) : undefined;
  const fromClass = has(onNow) ?? has(last);
  if (fromClass) return fromClass;
  // Classes only: with no assessments the next-up rule answers a unit's next class within a week.
  const next = nextUpByUnit?.(now, codes, [], events) ?? new Map<string, NextUp | null>();
  let best: { code: string; at: number } | null = null;
  for (const code of codes) {
    const n = next.get(code);
    if (n?.kind !== 'class') continue;
    if (!best || n.at.getTime() < best.at) best = { code, at: n.at.getTime() };
  }
  return best?.code ?? codes[0]!;
}

type Due = FrameAssessment & { kind?: string; weight?: number | null };

const dueMs = (a: Due): number | null => {
  if (a.due === null || a.due === undefined || a.due === '') return null;
  const t = (a.due instanceof Date ? a.due : new Date(a.due)).getTime();
  return Number.isFinite(t) ? t : null;
};

export const isOpen = (a: Due) => a.status !== 'submitted' && a.status !== 'marked';

/** The unit's earliest assessment of the kind that is still to do and has a due time. */
export function nextOfKind<A extends Due>(assessments: readonly A[], unit: string, kind: string): A | null {
  let best: { a: A; t: number } | null = null;
  for (const a of assessments) {
    if (a.unit !== unit || a.kind !== kind || (a.status !== 'todo' && a.status !== 'doing')) continue;
    const t = dueMs(a);
    if (t !== null && (!best || t < best.t)) best = { a, t };
  }
  return best?.a ?? null;
}

/** The unit's assessments neither submitted nor marked, by due date, those without one last. */
export function openAssessments<A extends Due>(assessments: readonly A[], unit: string): A[] {
  return assessments
    .filter((a) => a.unit === unit && isOpen(a))
    .map((a) => ({ a, t: dueMs(a) ?? Infinity }))
    .sort((x, y) => x.t - y.t)
    .map((x) => x.a);
}

export interface BoardFacts {
  week: number;
  code: string;
  canvas: { state: CanvasFilesState; count: number };
  store: SessionStore;
  exam: Due | null;
  assignment: Due | null;
  cardsDue: number;
  now: Date;
}

const dueLine = (a: Due, now: Date) => `${a.name} · ${dueText(a.due ?? null, now)}`;

/** The status line of each mode on the board. */
export function modeStatusLine(mode: StudyMode, facts: BoardFacts): string {
  switch (mode) {
    case 'lecture':
    case 'tutorial':
      return weekCardMeta({ ...facts, stream: mode });
    case 'exam':
      return facts.exam ? dueLine(facts.exam, facts.now) : 'No exam on your list';
    case 'flashcards':
      return facts.cardsDue > 0 ? `${plural(facts.cardsDue, 'card')} due` : 'Nothing due today';
    case 'assignment':
      return facts.assignment ? dueLine(facts.assignment, facts.now) : 'Nothing open with a due date';
    case 'dump':
      return `Files and folders from ${words.yourComputer}`;
    case 'talk':
      return 'Out loud, with Vessa';
    case 'memorise':
      return 'Scripts, speeches, word for word';
  }
}

/** "just now", "5 min ago", "3 h ago", "yesterday", "4 days ago". */
export function syncedWhen(at: Date, now: Date): string {
  const minutes = Math.floor((now.getTime() - at.getTime()) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  const days = Math.floor(hours / 24);
  return days === 1 ? 'yesterday' : `${days} days ago`;
}

export function canvasFilesStateText(count: number, state: 'loading' | 'error' | 'off' | 'ready'): string {
  if (state === 'loading') return 'Checking Canvas';
  if (state === 'error') return 'Canvas files could not be read';
  if (state === 'off') return 'Canvas is not connected';
  if (count === 0) return 'No files from Canvas yet';
  return `${plural(count, 'file')} from Canvas`;
}

export const studyDropHints = [
  'Slides from Canvas: connect Canvas once in Settings, then they appear here by themselves.',
  'Your own files or a whole folder: drop them in, or press Add files or Add a folder. They are sorted by unit and week. Have PowerPoint slides? Save them as a PDF first.',
  'Pick Lecture or Tutorial and a week. Slides sit beside your notes.',
] as const;

/** Which lecture and tutorial sessions the student has started. */
export interface SessionStore {
  has(unit: string, stream: SessionStream, week: number): boolean;
}

/** The session store of the recordings area, or one that knows of no session. */
export const sessionStore = (sessionExists: SessionsSlots['sessionExists']): SessionStore => ({
  has: (unit, stream, week) => sessionExists?.(unit, stream, week) ?? false,
});

const streamTitles: Record<SessionStream, string> = { lecture: 'Lecture', tutorial: 'Tutorial' };

/** The unit's next timed class after now, as "<stream title> <day> <time>". */
function nextClassText(code: string, now: Date, events: readonly TimetableEvent[] | null): string | null {
  let best: TimetableEvent | null = null;
  for (const e of events ?? []) {
    if (e.allDay || e.unit?.toUpperCase() !== code.toUpperCase()) continue;
    const at = new Date(e.start);
    if (Number.isNaN(at.getTime()) || at.getTime() <= now.getTime()) continue;
    if (!best || at.getTime() < new Date(best.start).getTime()) best = e;
  }
  if (!best) return null;
  const at = new Date(best.start);
  const stream = classKind(best.title);
  return `${stream ? streamTitles[stream] : best.title} ${weekdayShort[at.getDay()]} ${clock12(at)}`;
}

export interface UnitStudyFacts {
  next: string;
  notes: string;
}

export function unitStudyFacts({
  code,
  now,
  events,
  store,
  week,
  onNow,
}: {
  code: string;
  now: Date;
  events: readonly TimetableEvent[] | null;
  store: SessionStore;
  week?: number | null;
  onNow?: { unit: string; stream: SessionStream } | null;
}): UnitStudyFacts {
  const next =
    onNow && onNow.unit.toUpperCase() === code.toUpperCase()
      ? `${streamTitles[onNow.stream]} on now`
      : (nextClassText(code, now, events) ?? 'No class coming up');
  const started = (w: number) => store.has(code, 'lecture', w) || store.has(code, 'tutorial', w);
  let notes: string;
  if (week) notes = started(week) ? `Week ${week} notes started` : `Week ${week}: no notes yet`;
  else {
    let n = 0;
    for (let w = 1; w <= 13; w++) if (started(w)) n++;
    notes = n ? `${plural(n, 'week')} with notes` : 'No notes yet';
  }
  return { next, notes };
}

export type CanvasFilesState = 'loading' | 'error' | 'off' | 'ready';

/** "Week 4 · 3 files · notes started". */
export function weekCardMeta({
  week,
  stream,
  canvas,
  store,
  code,
}: {
  week: number;
  stream: SessionStream;
  canvas: { state: CanvasFilesState; count: number };
  store: SessionStore;
  code: string;
}): string {
  const parts = [`Week ${week}`];
  if (canvas.state === 'ready')
    parts.push(canvas.count === 0 ? 'nothing on Canvas yet' : plural(canvas.count, 'file'));
  if (store.has(code, stream, week)) parts.push(stream === 'lecture' ? 'notes started' : 'work started');
  return parts.join(' · ');
}
