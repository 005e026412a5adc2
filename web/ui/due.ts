// How far away a due date is, in words, and how urgent that is.

export type DueUrgency = 'urgent' | 'soon' | 'none';

const HOUR = 3_600_000;

/** Urgent within 48 hours (overdue included), soon within a week. */
export function dueUrgency(hoursLeft: number): DueUrgency {
  if (hoursLeft <= 48) return 'urgent';
  if (hoursLeft <= 168) return 'soon';
  return 'none';
}

export const dueUrgencyClass: Record<DueUrgency, string> = {
  urgent: 'font-semibold text-urgent-text',
  soon: 'font-semibold text-ink-1',
  none: 'text-ink-3',
};

/** Hours from `now` to `due`, below zero once it has passed. */
export const hoursUntil = (due: Date, now: Date): number => (due.getTime() - now.getTime()) / HOUR;

const validDate = (d: Date | string | number | null | undefined): Date | null => {
  if (d === null || d === undefined || d === '') return null;
  const date = d instanceof Date ? d : new Date(d);
  return Number.isNaN(date.getTime()) ? null : date;
};

const calendarDays = (from: Date, to: Date) => {
  const a = Date.UTC(from.getFullYear(), from.getMonth(), from.getDate());
  const b = Date.UTC(to.getFullYear(), to.getMonth(), to.getDate());
  return Math.round((b - a) / 86_400_000);
};

/** "in 3 days", "tomorrow", "overdue by 2 h" and the like. */
export function dueText(due: Date | string | number | null | undefined, now: Date = new Date()): string {
  const date = validDate(due);
  if (!date) return 'no due date';
  const hours = hoursUntil(date, now);
  if (hours < 0) {
    const late = -hours;
    if (late < 1) return 'overdue';
    if (late < 48) return `overdue by ${Math.round(late)} h`;
    return `overdue by ${Math.round(late / 24)} days`;
  }
  if (hours < 1) return `in ${Math.max(1, Math.round(hours * 60))} min`;
  const days = calendarDays(now, date);
  if (days === 0) return `in ${Math.max(1, Math.round(hours))} h`;
  if (days === 1) return 'tomorrow';
  if (days < 14) return `in ${days} days`;
  return `in ${Math.round(days / 7)} weeks`;
}

export interface DueInfo {
  date: Date | null;
  text: string;
  className: string;
  /** Infinite without a date. */
  hours: number;
  urgency: DueUrgency;
  overdue: boolean;
}

export function dueInfo(due: Date | string | number | null | undefined, now: Date = new Date()): DueInfo {
  const date = validDate(due);
  const hours = date ? hoursUntil(date, now) : Infinity;
  const urgency = dueUrgency(hours);
  return {
    date,
    text: dueText(date, now),
    className: dueUrgencyClass[urgency],
    hours,
    urgency,
    overdue: hours < 0,
  };
}
