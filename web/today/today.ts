// Today's rules: the classes of the day, the later-today line, the section layout, and the small
// helpers of its hero.
import type { MarksClass, NextUpItem } from '../study/assessments/marks';
import { isoDate, sameDay, timeHHMM } from '../study/terms/dates';
import { studyWeekOf } from '../study/terms/terms';
import type { Timetable } from '../study/timetable/timetable';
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
  return teachingWeek(value ?? null) ?? studyWeekOf(date);
}

/** "study graph theory" from the palette: the words after a prefix of "study" of 3 letters or more. */
export function studyCommandArgs(query: string): string | null {
  const words = query.trim().split(/\s+/).filter(Boolean);
  if (words.length < 2) return null;
  const first = words[0].toLowerCase();
  if (first.length < 3 || !'study'.startsWith(first)) return null;
  return words.slice(1).join(' ');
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
