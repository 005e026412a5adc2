// The span of teaching weeks a practice paper or a study set is made from.
import { teachingWeekNear } from '../study/terms/terms';
import { weekLabel } from './weekNotes';

export interface WeekRange {
  from: number;
  to: number;
}

export const lastTeachingWeek = 13;

const end = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value)
    ? Math.min(lastTeachingWeek, Math.max(1, Math.round(value)))
    : 1;

export function normaliseWeekRange(range: { from: unknown; to: unknown }): WeekRange {
  const a = end(range.from);
  const b = end(range.to);
  return a <= b ? { from: a, to: b } : { from: b, to: a };
}

/** The four weeks up to the teaching week near today, or the term's last four. */
export function defaultWeekRange(today: Date): WeekRange {
  const w = teachingWeekNear(today) ?? lastTeachingWeek;
  return normaliseWeekRange({ from: w - 3, to: w });
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function weekRangeText(range: WeekRange): string {
  return range.from === range.to ? weekLabel(range.from) : `Weeks ${pad2(range.from)} to ${pad2(range.to)}`;
}

export type WeekNotesLevel = 'none' | 'thin' | 'notes';

export function weekNotesLevel(words: number): WeekNotesLevel {
  return words <= 0 ? 'none' : words >= 120 ? 'notes' : 'thin';
}

export const inWeekRange = (week: number | null, range: WeekRange): boolean =>
  week !== null && week >= range.from && week <= range.to;
