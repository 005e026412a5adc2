// The calendar's small rules: where a block sits on the week grid, the classes of a day, time
// texts and places for the map.
import type { TimetableEvent } from '../study/timetable/ics';
import { plural } from '../lib/text';
import {
  addDays,
  monthNames,
  sameDay,
  shortDate,
  startOfDay,
  timeHHMM,
  weekdayLong,
} from '../study/terms/dates';
import { studyWeekLabel, teachingWeekNear, termPosition, termsInForce } from '../study/terms/terms';
import type { ScheduledExam } from '../shell/contracts/exams';

export type CalendarLayer = 'timetable' | 'canvas' | 'study' | 'exam';
export const calendarLayers: readonly { key: CalendarLayer; label: string }[] = [
  { key: 'timetable', label: 'Classes' },
  { key: 'canvas', label: 'Deadlines' },
  { key: 'study', label: 'Study blocks' },
  { key: 'exam', label: 'Exam plan' },
];

export const hourPx = 46;
const gridStartMinutes = 8 * 60;

/** Minutes after midnight of a block's "HH:MM". */
export const minutesOf = (hhmm: string) => {
  const [h, m] = hhmm.split(':').map(Number);
  return h * 60 + m;
};

/** Local midnight of a block's "YYYY-MM-DD". */
export const dateOfDay = (ymd: string) => {
  const [y, m, d] = ymd.split('-').map(Number);
  return new Date(y, m - 1, d);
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
  return [h ? plural(h, 'hour') : '', m ? plural(m, 'minute') : ''].filter(Boolean).join(' ');
}

const notAPlace = /\b(?:online|zoom|virtual|remote|webinar|microsoft teams|tbc|tba|to be confirmed)\b/i;

export const namesAPlace = (where: string | null | undefined) => !!where?.trim() && !notAPlace.test(where);

export function needsAttentionText(names: readonly string[]): string {
  if (names.length <= 1) return `${names[0] ?? ''} needs attention. Open Connections to fix it.`;
  const list = `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
  return `${list} need attention. Open Connections to fix it.`;
}

/** "<short date>, <start> to <end>, <duration>", empty parts left out. */
export function eventLine(date: Date | null, start: string, end: string): string {
  const range = start && end ? `${shortTime(start)} to ${shortTime(end)}` : '';
  const s = clockMinutes(start);
  const e = clockMinutes(end);
  const duration = s !== null && e !== null ? durationText(e - s) : '';
  return [date ? shortDate(date) : '', range, duration].filter(Boolean).join(', ');
}

const clockMinutes = (hhmm: string) => (/^\d{1,2}:\d{2}$/.test(hhmm) ? minutesOf(hhmm) : null);

const namesUniversity = /\b(?:universit(?:y|ies)|zaz|uqby|unsw|uts|anu|macquarie)\b/i;
const streetAddress =
  /\b\d+[a-z]?\s+(?:[a-z'.-]+\s+){1,3}(?:street|st|road|rd|avenue|ave|drive|dr|lane|ln|parade|pde|place|pl|boulevard|blvd|highway|hwy|crescent|cres|way|court|ct|terrace|tce)\b/i;
const namesState = /\b(?:nsw|australia)\b/i;

/** The place as a map search: the campus appended unless the text already says where it is. */
export function mapPlace(where: string, campus: string | null | undefined): string {
  const text = where.replace(/\s+/g, ' ').trim();
  if (!campus || namesUniversity.test(text) || streetAddress.test(text) || namesState.test(text)) return text;
  return `${text}, ${campus}`;
}

export const mapsUrl = (place: string) => `https://maps.apple.com/?q=${encodeURIComponent(place)}`;

// --- Deadline chips of a day -------------------------------------------------------------------

export interface DayItem {
  key: string;
  unit: string;
  name: string;
  /** ISO time. */
  due: string;
  done: boolean;
  /** The assessment the chip opens. */
  assessmentId: string;
}

interface ChipAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  status: string;
}

/**
 * Exams whose date stands on its own: timed, really dated, and either without a platform due
 * date or dated from somewhere other than the platform.
 */
export function datedExams(exams: readonly ScheduledExam[]): ScheduledExam[] {
  return exams.filter((e) => e.at !== null && e.dated && (!e.assessment.due || e.source !== 'canvas'));
}

export function dayItems(
  day: Date,
  assessments: readonly ChipAssessment[],
  exams: readonly ScheduledExam[],
): DayItem[] {
  const dated = datedExams(exams);
  const datedIds = new Set(dated.map((e) => e.assessment.id));
  const out: DayItem[] = [];
  for (const a of assessments) {
    if (!a.due || datedIds.has(a.id) || !sameDay(new Date(a.due), day)) continue;
    out.push({
      key: a.id,
      unit: a.unit,
      name: a.name,
      due: a.due,
      done: a.status === 'submitted' || a.status === 'marked',
      assessmentId: a.id,
    });
  }
  for (const e of dated) {
    if (!sameDay(new Date(e.at!), day)) continue;
    out.push({
      key: `exam:${e.assessment.id}`,
      unit: e.assessment.unit,
      name: e.assessment.name,
      due: e.at!,
      done: false,
      assessmentId: e.assessment.id,
    });
  }
  return out;
}

/** "<unit> <name>, due <short date>, <time>", the hour without a leading zero. */
export const chipLabel = (item: DayItem) =>
  `${item.unit} ${item.name}, due ${shortDate(new Date(item.due))}, ${shortTime(timeHHMM(new Date(item.due)))}`;

export const chipUrgent = (item: DayItem, now: Date) =>
  !item.done && new Date(item.due).getTime() - now.getTime() <= 48 * 3_600_000;

// --- Weeks and months --------------------------------------------------------------------------

export const mondayOf = (d: Date) => addDays(startOfDay(d), -((d.getDay() + 6) % 7));

/** The weeks shown for a month: Monday on or before the 1st to Sunday on or after the last day. */
export function monthWeeks(year: number, month: number): Date[][] {
  const first = mondayOf(new Date(year, month, 1));
  const last = new Date(year, month + 1, 0);
  const weeks: Date[][] = [];
  for (let monday = first; monday <= last; monday = addDays(monday, 7))
    weeks.push(Array.from({ length: 7 }, (_, i) => addDays(monday, i)));
  return weeks;
}

export const isBreakDay = (day: Date) => termPosition(day).kind === 'break';

/** "Week <n>" or "Break" on a Monday, else nothing. */
export function mondayMarker(day: Date): string | null {
  if (day.getDay() !== 1) return null;
  const p = termPosition(day);
  if (p.kind === 'teaching') return `Week ${p.week}`;
  if (p.kind === 'break') return 'Break';
  return null;
}

/** The study label on the first day of study vacation, "Exams begin" on the first day of exams. */
export function phaseMarker(day: Date): string | null {
  for (const term of termsInForce()) {
    if (sameDay(term.stuvac, day) && term.stuvac < term.examStart) return studyWeekLabel(term);
    if (sameDay(term.examStart, day)) return 'Exams begin';
  }
  return null;
}

/** "<n> class(es), <n> study, <n> exam plan", zero parts left out. */
export function monthSummary(classes: number, study: number, exam: number): string {
  return [
    classes ? plural(classes, 'class', 'classes') : '',
    study ? `${study} study` : '',
    exam ? `${exam} exam plan` : '',
  ]
    .filter(Boolean)
    .join(', ');
}

export function monthCellLabel(day: Date, now: Date, markers: readonly string[], summary: string): string {
  let text = `${weekdayLong[day.getDay()]} ${day.getDate()} ${monthNames[day.getMonth()]}`;
  if (sameDay(day, now)) text += ', today';
  text += '. ';
  for (const part of [...markers, summary]) if (part) text += `${part}. `;
  return `${text}Opens that week.`;
}

/** The week of term a class belongs to, or the week before a break. */
export const studyWeekOf = (day: Date) => teachingWeekNear(day);
