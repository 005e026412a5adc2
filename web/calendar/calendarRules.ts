// The calendar's small rules: where a block sits on the week grid, the classes of a day, time
// texts, places for the map, and the connection-health line.
import type { TimetableEvent } from '../study/ics';
import { sameDay, timeHHMM } from '../study/dates';

export type CalendarLayer = 'timetable' | 'canvas' | 'study' | 'exam';
export const calendarLayers: readonly { key: CalendarLayer; label: string }[] = [
  { key: 'timetable', label: 'Classes' },
  { key: 'canvas', label: 'Deadlines' },
  { key: 'study', label: 'Study blocks' },
  { key: 'exam', label: 'Exam plan' },
];

export const hourPx = 46;
const gridStartMinutes = 8 * 60;

const minutesOf = (hhmm: string) => {
  const [h, m] = hhmm.split(':').map(Number);
  return h * 60 + m;
};

export function blockGeometry(start: string, end: string): { top: number; height: number } {
  const s = minutesOf(start);
  const e = minutesOf(end);
  return {
    top: Math.max(0, ((s - gridStartMinutes) / 60) * hourPx + 1),
    height: Math.max(20, ((e - s) / 60) * hourPx - 2),
  };
}

export interface ClassItem {
  key: string;
  type: 'class';
  start: string;
  end: string;
  title: string;
  unit?: string;
  where?: string;
}

export function classItemsOn(
  day: Date,
  hidden: ReadonlySet<CalendarLayer>,
  events: readonly TimetableEvent[] | null,
): ClassItem[] {
  if (hidden.has('timetable') || !events) return [];
  return events
    .filter((e) => !e.allDay && sameDay(new Date(e.start), day))
    .map((e) => {
      const s = new Date(e.start);
      return {
        item: {
          key: e.uid,
          type: 'class' as const,
          start: timeHHMM(s),
          end: timeHHMM(new Date(e.end)),
          title: e.title,
          unit: e.unit,
          where: e.where,
        },
        at: s.getHours() * 60 + s.getMinutes(),
      };
    })
    .sort((a, b) => a.at - b.at)
    .map((x) => x.item);
}

/** "09:30" reads "9:30". */
export const shortTime = (hhmm: string) => hhmm.replace(/^0(\d)/, '$1');

export function durationText(minutes: number): string {
  const total = Math.round(minutes);
  if (total <= 0) return '';
  const h = Math.floor(total / 60);
  const m = total % 60;
  return [h ? `${h} ${h === 1 ? 'hour' : 'hours'}` : '', m ? `${m} ${m === 1 ? 'minute' : 'minutes'}` : '']
    .filter(Boolean)
    .join(' ');
}

const notAPlace = /\b(?:online|zoom|virtual|remote|webinar|microsoft teams|tbc|tba|to be confirmed)\b/i;

export const namesAPlace = (where: string | null | undefined) => !!where?.trim() && !notAPlace.test(where);

export function timeAgo(then: Date, now: Date): string {
  const minutes = Math.floor((now.getTime() - then.getTime()) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  const days = Math.floor(hours / 24);
  return days === 1 ? 'yesterday' : `${days} days ago`;
}

export function needsAttentionText(names: readonly string[]): string {
  if (names.length <= 1) return `${names[0] ?? ''} needs attention. Open Connections to fix it.`;
  const list = `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
  return `${list} need attention. Open Connections to fix it.`;
}
