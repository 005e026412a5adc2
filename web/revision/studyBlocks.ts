// Study-block suggestions for the week the calendar shows, and the minute arithmetic of free time
// that the exam plan shares.
import type { TimetableEvent } from '../study/timetable/ics';
import type { SuggestedBlock, SuggestInput } from '../shell/contracts/revision';
import { assessmentKind, isKind } from '../study/assessments/assessments';
import { addDays, daysBetween, isoDate, startOfDay } from '../study/terms/dates';
import { teachingWeekOf } from '../study/terms/terms';

export const studyBlockDefaults = {
  earliest: '08:00',
  latest: '22:00',
  minMinutes: 50,
  maxMinutes: 90,
  breakMinutes: 30,
  perDay: 3,
  days: 7,
};
export type StudyBlockPrefs = typeof studyBlockDefaults;

/** [start, end) in minutes after a day's midnight. */
export type Interval = readonly [number, number];

export interface KeptBlock {
  unit: string;
  block: { date: string; start: string; end: string; id: string; source?: string };
}

export const dayMinutes = 1440;

export function clockMinutes(hhmm: string): number {
  const [h, m] = hhmm.split(':').map(Number);
  return h * 60 + m;
}

/** Local midnight of a block's "YYYY-MM-DD". */
export function dateOfBlock(ymd: string): Date {
  const [y, m, d] = ymd.split('-').map(Number);
  return new Date(y, m - 1, d);
}

export const minutesToClock = (minutes: number) =>
  `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

export const roundUpQuarter = (minutes: number) => Math.ceil(minutes / 15) * 15;

export function mergeIntervals(intervals: readonly Interval[]): [number, number][] {
  const sorted = intervals.filter(([s, e]) => e > s).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const out: [number, number][] = [];
  for (const [s, e] of sorted) {
    const last = out[out.length - 1];
    if (last && s <= last[1]) last[1] = Math.max(last[1], e);
    else out.push([s, e]);
  }
  return out;
}

export function freeIntervals(busy: readonly Interval[], from: number, to: number): [number, number][] {
  const out: [number, number][] = [];
  let cursor = from;
  for (const [s, e] of mergeIntervals(busy)) {
    if (cursor >= to) break;
    if (e <= cursor) continue;
    if (s >= to) break;
    if (s > cursor) out.push([cursor, Math.min(s, to)]);
    cursor = Math.max(cursor, e);
  }
  if (cursor < to) out.push([cursor, to]);
  return out.filter(([s, e]) => e > s);
}

/**
 * Where an event sits on a day's clock. Wall-clock minutes, not elapsed ones: on the days the
 * clocks change, elapsed minutes after midnight are an hour off the "HH:MM" of the blocks.
 */
function eventMinutesOn(day: Date, event: TimetableEvent): Interval | null {
  if (event.allDay) return null;
  const start = new Date(event.start);
  const end = new Date(event.end);
  if (Number.isNaN(start.getTime()) || Number.isNaN(end.getTime())) return null;
  const midnight = startOfDay(day);
  const next = addDays(midnight, 1);
  if (end <= midnight || start >= next) return null;
  const s = start < midnight ? 0 : start.getHours() * 60 + start.getMinutes() + start.getSeconds() / 60;
  const e = end >= next ? dayMinutes : end.getHours() * 60 + end.getMinutes() + end.getSeconds() / 60;
  return [Math.max(0, Math.round(s)), Math.min(dayMinutes, Math.round(e))];
}

/** Classes and kept blocks of the day, with `margin` minutes added around each. */
export function busyIntervalsOfDay(
  day: Date,
  events: readonly TimetableEvent[],
  kept: readonly KeptBlock[],
  margin = 0,
): [number, number][] {
  const date = isoDate(day);
  const out: [number, number][] = [];
  for (const e of events) {
    const m = eventMinutesOn(day, e);
    if (m) out.push([Math.max(0, m[0] - margin), Math.min(dayMinutes, m[1] + margin)]);
  }
  for (const { block } of kept) {
    if (block.date !== date) continue;
    out.push([clockMinutes(block.start) - margin, clockMinutes(block.end) + margin]);
  }
  return out;
}

export function blocksForWeight(weight: number | null | undefined): number {
  const w = weight ?? 10;
  return w >= 30 ? 4 : w >= 15 ? 3 : w >= 5 ? 2 : 1;
}

export function studyUrgency(weight: number | null | undefined, due: Date, now: Date): number {
  const days = Math.max(0.5, (due.getTime() - now.getTime()) / 86_400_000);
  return (weight ?? 10) / days;
}

export function dueInText(now: Date, due: Date): string {
  const days = daysBetween(now, due);
  return days <= 0 ? 'today' : days === 1 ? 'tomorrow' : `in ${days} days`;
}

const isDone = (status: string) => status === 'submitted' || status === 'marked';

export function suggestStudyBlocks(
  input: Omit<SuggestInput, 'from'> & { from?: Date; prefs?: Partial<StudyBlockPrefs> },
): SuggestedBlock[] {
  const p = { ...studyBlockDefaults, ...input.prefs };
  const earliest = clockMinutes(p.earliest);
  const latest = clockMinutes(p.latest);
  if (latest - earliest < p.minMinutes || p.perDay < 1) return [];

  const { now } = input;
  const today = startOfDay(now);
  const from = input.from ? startOfDay(input.from) : today;
  const first = from < today ? today : from;
  const count = p.days - Math.max(0, daysBetween(from, today));
  if (count <= 0) return [];

  const candidates = input.assessments
    .filter((a) => !isDone(a.status))
    .map((a) => ({ a, due: a.due ? new Date(a.due) : null }))
    .filter(
      (c): c is { a: (typeof input.assessments)[number]; due: Date } =>
        c.due !== null && !Number.isNaN(c.due.getTime()) && c.due > now,
    )
    .map((c) => ({ ...c, urgency: studyUrgency(c.a.weight, c.due, now), needs: blocksForWeight(c.a.weight) }))
    .sort(
      (x, y) =>
        y.urgency - x.urgency ||
        x.due.getTime() - y.due.getTime() ||
        (x.a.unit < y.a.unit ? -1 : x.a.unit > y.a.unit ? 1 : 0) ||
        (x.a.id < y.a.id ? -1 : x.a.id > y.a.id ? 1 : 0),
    );
  if (candidates.length === 0) return [];

  const out: SuggestedBlock[] = [];
  for (let i = 0; i < count && candidates.some((c) => c.needs > 0); i++) {
    const day = addDays(first, i);
    const date = isoDate(day);
    const isToday = daysBetween(today, day) === 0;
    const start = isToday
      ? Math.max(earliest, roundUpQuarter(now.getHours() * 60 + now.getMinutes()))
      : earliest;
    if (start >= latest) continue;
    const free = freeIntervals(busyIntervalsOfDay(day, input.events, input.kept), start, latest);
    const used = new Set<string>();
    let placed = 0;
    dayLoop: for (const [s, e] of free) {
      let cursor = roundUpQuarter(s);
      while (placed < p.perDay && e - cursor >= p.minMinutes) {
        const room = Math.min(p.maxMinutes, e - cursor);
        let chosen: (typeof candidates)[number] | null = null;
        let length = 0;
        for (const c of candidates) {
          if (c.needs <= 0 || used.has(c.a.id)) continue;
          // Wall-clock minutes of the due time when it falls on this day.
          const dueOnDay =
            isoDate(c.due) === date
              ? c.due.getHours() * 60 + c.due.getMinutes()
              : c.due < day
                ? -Infinity
                : Infinity;
          const len = Math.floor(Math.min(room, dueOnDay - cursor) / 5) * 5;
          if (len >= p.minMinutes) {
            chosen = c;
            length = len;
            break;
          }
        }
        if (!chosen) break dayLoop;
        const a = chosen.a;
        const review = ['exam', 'quiz'].includes(
          assessmentKind({ name: a.name, kind: isKind(a.kind) ? a.kind : undefined }),
        );
        const week = teachingWeekOf(day);
        out.push({
          id: `${a.unit}-${date}-${minutesToClock(cursor).replace(':', '')}`,
          unit: a.unit,
          assessmentId: a.id,
          date,
          start: minutesToClock(cursor),
          end: minutesToClock(cursor + length),
          title: `${review ? 'Revise' : 'Prep'} ${a.name}`,
          why: `Due ${dueInText(now, chosen.due)}${a.weight !== null && a.weight !== undefined ? `, worth ${a.weight}%` : ''}`,
          week: typeof week === 'number' ? week : null,
          kind: review ? 'review' : 'notes',
        });
        chosen.needs--;
        used.add(a.id);
        placed++;
        cursor = roundUpQuarter(cursor + length + p.breakMinutes);
      }
    }
  }
  return out;
}
