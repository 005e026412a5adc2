// Today's rules: the classes of the day, the later-today line, the section layout, and the small
// week-context helpers the study pages share.
import type { MarksClass, NextUpItem } from '../study/marks';
import { timeHHMM, sameDay } from '../study/dates';
import { termPosition, teachingWeekNear, termsInForce } from '../study/terms';
import type { Timetable } from '../study/timetable';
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

export function moveSection(layout: Layout, id: string, by: -1 | 1): Layout {
  const i = layout.order.indexOf(id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= layout.order.length) return layout;
  const order = [...layout.order];
  [order[i], order[j]] = [order[j], order[i]];
  return { ...layout, order };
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
  return `${count} ${count === 1 ? 'file' : 'files'} from Canvas`;
}

export const studyDropHints = [
  'Slides from Canvas: connect Canvas once in Settings, then they appear here by themselves.',
  'Your own files or a whole folder: drop them in, or press Add files or Add a folder. They are sorted by unit and week. Have PowerPoint slides? Save them as a PDF first.',
  'Pick Lecture or Tutorial and a week. Slides sit beside your notes.',
] as const;
