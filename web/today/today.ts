// Today's rules: the classes of the day, the later-today line, the section layout, and the small
// week-context helpers the study pages share.
import type { MarksClass, NextUpItem } from '../study/assessments/marks';
import { isoDate, sameDay, timeHHMM, weekdayShort } from '../study/terms/dates';
import { plural } from '../lib/text';
import type { TimetableEvent } from '../study/timetable/ics';
import { classKind, clock12, type SessionStream } from '../study/timetable/classes';
import { termPosition, teachingWeekNear, termsInForce } from '../study/terms/terms';
import type { Timetable } from '../study/timetable/timetable';
import type { SessionsSlots } from '../shell/contracts/sessions';
import { teachingWeek } from '../shell/paths';

export type SectionId = 'next-up' | 'semester' | 'due' | 'changed';

export interface SectionDef {
  id: SectionId;
  name: string;
  width: number;
  order: number;
}

export const todaySections: readonly SectionDef[] = [
  { id: 'next-up', name: 'Next up', width: 7, order: 10 },
  { id: 'semester', name: 'This semester', width: 5, order: 20 },
  { id: 'due', name: 'Due in the next 7 days', width: 12, order: 30 },
  { id: 'changed', name: 'What changed', width: 12, order: 40 },
];

export interface Layout {
  order: string[];
  hidden: string[];
}

export const defaultLayout = (ids: readonly string[] = todaySections.map((s) => s.id)): Layout => ({
  order: [...ids],
  hidden: [],
});

/** Moves a section one step among the visible ones; hidden sections keep their places. */
export function moveSection(layout: Layout, id: string, by: -1 | 1): Layout {
  const visible = layout.order.filter((x) => !layout.hidden.includes(x));
  const other = visible[visible.indexOf(id) + by];
  if (!visible.includes(id) || other === undefined) return layout;
  const order = layout.order.filter((x) => x !== id);
  const at = order.indexOf(other);
  order.splice(by < 0 ? at : at + 1, 0, id);
  return { ...layout, order };
}

/** "<name> moved to position <i> of <n>", counted among the visible sections. */
export function moveStatus(layout: Layout, id: string, name: string): string {
  const visible = layout.order.filter((x) => !layout.hidden.includes(x));
  return `${name} moved to position ${visible.indexOf(id) + 1} of ${visible.length}`;
}

export const hideSection = (layout: Layout, id: string, hidden: boolean): Layout => ({
  ...layout,
  hidden: hidden ? [...new Set([...layout.hidden, id])] : layout.hidden.filter((h) => h !== id),
});

export const isDefaultLayout = (layout: Layout, ids: readonly string[]) =>
  layout.hidden.length === 0 &&
  layout.order.length === ids.length &&
  layout.order.every((id, i) => id === ids[i]);

/** Today's timetable classes, with start and end as times of today. */
export function todayClasses(timetable: Timetable | null, now: Date): MarksClass[] {
  if (!timetable) return [];
  const out: MarksClass[] = [];
  for (const e of timetable.events) {
    if (e.allDay) continue;
    const at = new Date(e.start);
    const end = new Date(e.end);
    if (Number.isNaN(at.getTime()) || !sameDay(at, now)) continue;
    out.push({ key: e.uid, at, end, title: e.title, unit: e.unit ?? null, where: e.where ?? '' });
  }
  return out.sort((a, b) => a.at.getTime() - b.at.getTime());
}

/** The classes still to start today, other than the one that is next up. */
export function laterClasses(
  classes: readonly MarksClass[],
  next: NextUpItem | null,
  now: Date,
): MarksClass[] {
  return classes.filter(
    (c) => c.at.getTime() > now.getTime() && !(next?.kind === 'class' && next.key === c.key),
  );
}

export const laterTodayLine = (classes: readonly MarksClass[]) =>
  classes.map((c) => `${timeHHMM(c.at)} ${[c.unit, c.title].filter(Boolean).join(' ')}`).join(', ');

/** The week in the address, else the default week for the date. */
export function weekParam(value: string | number | null | undefined, date: Date): number {
  const w = teachingWeek(value ?? null);
  if (w !== null) return w;
  const near = teachingWeekNear(date);
  if (near !== null && near >= 1 && near <= 13) return near;
  const position = termPosition(date);
  if (position.kind === 'stuvac' || position.kind === 'exams') return position.term.weeks;
  if (position.kind === 'over') return position.term?.weeks ?? termsInForce()[0]?.weeks ?? 1;
  return 1;
}

/** "study graph theory" from the palette: the words after a prefix of "study" of 3 letters or more. */
export function studyCommandArgs(query: string): string | null {
  const words = query.trim().split(/\s+/).filter(Boolean);
  if (words.length < 2) return null;
  const first = words[0].toLowerCase();
  if (first.length < 3 || !'study'.startsWith(first)) return null;
  return words.slice(1).join(' ');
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

// --- Facts of a unit's week --------------------------------------------------------------------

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

// --- Hero helpers ------------------------------------------------------------------------------

export const waveDayKey = 'lumora-wave-day';

/** True on the first view of a day; remembers the day so later views do not wave. */
export function firstViewToday(now: Date): boolean {
  const day = isoDate(now);
  try {
    if (localStorage.getItem(waveDayKey) === day) return false;
    localStorage.setItem(waveDayKey, day);
  } catch {
    // Without storage every view waves.
  }
  return true;
}

/** "about a minute", "about 6 min": the time a review of the due cards takes. */
export const reviewMinutesText = (minutes: number) =>
  minutes <= 1 ? 'about a minute' : `about ${minutes} min`;

/** The teaching week's place in the term, 0 to 1, for the week widget's line. */
export const weekProgress = (week: number, weeks: number) =>
  Math.min(1, Math.max(0, week / Math.max(1, weeks)));
