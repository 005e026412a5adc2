// Which kind of class a timetable entry is, its time as the next-up lines say it, and a day's
// classes.
import type { ClassItem } from '../../shell/contracts/studyData';
import { sameDay } from '../terms/dates';
import type { TimetableEvent } from './ics';

export type SessionStream = 'lecture' | 'tutorial';

const lecture = /\blectures?\b/i;
const tutorial = /\b(?:tutorials?|tutes?|workshops?|practicals?|pracs?|labs?|laboratory|laboratories)\b/i;

/** `lecture` or `tutorial` when the title names exactly one of them, else nothing. */
export function sessionStreamOfTitle(title: string): SessionStream | undefined {
  const isLecture = lecture.test(title);
  const isTutorial = tutorial.test(title);
  if (isLecture === isTutorial) return undefined;
  return isLecture ? 'lecture' : 'tutorial';
}

/** The kind of class a title names; seminars count as tutorials. */
export function classKind(title: string): SessionStream | undefined {
  return sessionStreamOfTitle(title) ?? (/\bseminars?\b/i.test(title) ? 'tutorial' : undefined);
}

/** "9am", "9:30pm": a 12-hour clock with the minutes only when they are not zero. */
export function clock12(date: Date): string {
  const h = date.getHours();
  const m = date.getMinutes();
  const hour = h % 12 || 12;
  const suffix = h < 12 ? 'am' : 'pm';
  return m ? `${hour}:${String(m).padStart(2, '0')}${suffix}` : `${hour}${suffix}`;
}

/**
 * The timed classes of the date's day from the timetable, earliest first; none when the layer
 * `timetable` is switched off.
 */
export function classItemsOn(
  date: Date,
  layers: Record<string, boolean>,
  events: readonly TimetableEvent[] | null,
): ClassItem[] {
  if (layers.timetable === false || !events) return [];
  const items: ClassItem[] = [];
  for (const e of events) {
    if (e.allDay) continue;
    const start = new Date(e.start);
    const end = new Date(e.end);
    if (Number.isNaN(start.getTime()) || Number.isNaN(end.getTime()) || !sameDay(start, date)) continue;
    items.push({ key: e.uid, start, end, title: e.title, unit: e.unit ?? null, where: e.where ?? null });
  }
  return items.sort((a, b) => a.start.getTime() - b.start.getTime());
}
