// Simple-extension windows and special-consideration deadlines for an assessment, with the
// public holidays that working days skip.

import { addDays, isoDate, sameDay, shortDateYear, startOfDay, timeHHMM } from '../terms/dates';

export const publicHolidays: Readonly<Record<string, string>> = {
  '2026-01-01': "New Year's Day",
  '2026-01-26': 'Australia Day',
  '2026-04-03': 'Good Friday',
  '2026-04-04': 'Easter Saturday',
  '2026-04-05': 'Easter Sunday',
  '2026-04-06': 'Easter Monday',
  '2026-04-25': 'Anzac Day',
  '2026-04-27': 'Additional Day (Anzac Day)',
  '2026-06-08': "King's Birthday",
  '2026-10-05': 'Labour Day',
  '2026-12-25': 'Christmas Day',
  '2026-12-26': 'Boxing Day',
  '2026-12-28': 'Additional Day (Boxing Day)',
  '2027-01-01': "New Year's Day",
  '2027-01-26': 'Australia Day',
  '2027-03-26': 'Good Friday',
  '2027-03-27': 'Easter Saturday',
  '2027-03-28': 'Easter Sunday',
  '2027-03-29': 'Easter Monday',
  '2027-04-25': 'Anzac Day',
  '2027-04-26': 'Additional Day (Anzac Day)',
  '2027-06-14': "King's Birthday",
  '2027-10-04': 'Labour Day',
  '2027-12-25': 'Christmas Day',
  '2027-12-26': 'Boxing Day',
  '2027-12-27': 'Additional Day (Christmas Day)',
  '2027-12-28': 'Additional Day (Boxing Day)',
};

const knownYears = new Set(Object.keys(publicHolidays).map((d) => Number(d.slice(0, 4))));

/** Whether the holiday table lists that year at all. */
export function holidaysKnown(year: number): boolean {
  return knownYears.has(year);
}

export function isWorkingDay(date: Date): boolean {
  const weekday = date.getDay();
  return weekday !== 0 && weekday !== 6 && !(isoDate(date) in publicHolidays);
}

export const extensionMaxDays = 5;

export type ExtensionCode = 'eligible' | 'exam' | 'group' | 'no-due-date';

export const extensionReasons: Readonly<Record<ExtensionCode, string>> = {
  eligible: 'You can request a simple extension of up to 5 calendar days, in the 5 days up to the due date.',
  exam: 'Exams cannot get a simple extension. Special consideration covers them.',
  group: 'Group work cannot get a simple extension. Special consideration covers it.',
  'no-due-date': 'There is no due date yet, so there is no extension window.',
};

export interface ExtensionWindow {
  eligible: boolean;
  code: ExtensionCode;
  reason: string;
  opensAt: Date | null;
  closesAt: Date | null;
  maxDays: number;
}

export type ExtensionPhase = 'none' | 'not-open' | 'open' | 'closed';

export type DueInput = Date | string | number | null | undefined;

function validDue(due: DueInput): Date | null {
  if (due === null || due === undefined || due === '') return null;
  const date = due instanceof Date ? new Date(due.getTime()) : new Date(due);
  return Number.isNaN(date.getTime()) ? null : date;
}

function refused(code: ExtensionCode): ExtensionWindow {
  return {
    eligible: false,
    code,
    reason: extensionReasons[code],
    opensAt: null,
    closesAt: null,
    maxDays: extensionMaxDays,
  };
}

export function extensionWindow(
  due: DueInput,
  kind: string | null | undefined,
  group: boolean,
): ExtensionWindow {
  if (kind === 'exam') return refused('exam');
  if (group) return refused('group');
  const at = validDue(due);
  if (!at) return refused('no-due-date');
  const opensAt = new Date(at.getFullYear(), at.getMonth(), at.getDate() - 4, 0, 1, 0);
  return {
    eligible: true,
    code: 'eligible',
    reason: extensionReasons.eligible,
    opensAt,
    closesAt: at,
    maxDays: 5,
  };
}

export function extensionPhase(window: ExtensionWindow, now: Date): ExtensionPhase {
  if (!window.eligible || !window.opensAt || !window.closesAt) return 'none';
  if (now < window.opensAt) return 'not-open';
  if (now <= window.closesAt) return 'open';
  return 'closed';
}

/** 23:59 on the third working day after the due date's day (the due day itself never counts). */
export function specialConsiderationBy(due: Date): Date {
  let day = startOfDay(due);
  let counted = 0;
  while (counted < 3) {
    day = addDays(day, 1);
    if (isWorkingDay(day)) counted += 1;
  }
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 23, 59, 0);
}

export interface TimelineDay {
  date: Date;
  window: boolean;
  due: boolean;
  special: boolean;
  today: boolean;
}

export interface ExtensionTimeline {
  window: ExtensionWindow;
  phase: ExtensionPhase;
  specialBy: Date;
  /** Whether the holiday table covers the year of `specialBy`. */
  holidaysKnown: boolean;
  days: TimelineDay[];
  todayOff: 'before' | 'after' | null;
}

/** The day strip of the details drawer; null without a due date. */
export function extensionTimeline(
  due: DueInput,
  kind: string | null | undefined,
  group: boolean,
  now: Date,
): ExtensionTimeline | null {
  const at = validDue(due);
  if (!at) return null;
  const window = extensionWindow(at, kind, group);
  const phase = extensionPhase(window, now);
  const specialBy = specialConsiderationBy(at);
  const dueDay = startOfDay(at);
  const specialDay = startOfDay(specialBy);
  const opensDay = window.opensAt ? startOfDay(window.opensAt) : null;
  const today = startOfDay(now);

  let first = opensDay ? addDays(opensDay, -2) : addDays(dueDay, -6);
  let last = addDays(specialDay, 1);
  if (today < first && today >= addDays(first, -7)) first = today;
  if (today > last && today <= addDays(last, 7)) last = today;

  const days: TimelineDay[] = [];
  for (let d = first; d <= last; d = addDays(d, 1)) {
    days.push({
      date: d,
      window: window.eligible && opensDay !== null && d >= opensDay && d < dueDay,
      due: sameDay(d, dueDay),
      special: d > dueDay && d <= specialDay,
      today: sameDay(d, today),
    });
  }
  const todayOff = today < first ? 'before' : today > last ? 'after' : null;
  return {
    window,
    phase,
    specialBy,
    holidaysKnown: holidaysKnown(specialBy.getFullYear()),
    days,
    todayOff,
  };
}

function when(date: Date, now: Date): string {
  return `${shortDateYear(date, now)}, ${timeHHMM(date)}`;
}

export interface ExtensionSentences {
  extension: string;
  special: string;
}

export function extensionSentences(timeline: ExtensionTimeline, now: Date): ExtensionSentences {
  const { window, specialBy } = timeline;
  let extension = window.reason;
  if (window.eligible && window.opensAt && window.closesAt) {
    const phase = extensionPhase(window, now);
    if (phase === 'not-open') {
      extension = `Simple extension: you can ask from ${shortDateYear(window.opensAt, now)} until ${when(window.closesAt, now)}, for up to 5 days.`;
    } else if (phase === 'open') {
      extension = `Simple extension: you can ask now, until ${when(window.closesAt, now)}, for up to 5 days.`;
    } else {
      extension = `The simple extension window closed ${when(window.closesAt, now)}.`;
    }
  }
  const special =
    now > specialBy
      ? `Special consideration closed ${shortDateYear(specialBy, now)}, 11:59 pm.`
      : `Special consideration: apply by ${shortDateYear(specialBy, now)}, 11:59 pm${
          timeline.holidaysKnown ? '' : " (weekends skipped; that year's public holidays are not listed yet)"
        }.`;
  return { extension, special };
}

/** Legend entries of the day strip, in order. */
export function timelineLegend(timeline: ExtensionTimeline): string[] {
  const legend: string[] = [];
  if (timeline.days.some((d) => d.today)) legend.push('Today');
  if (timeline.window.eligible) legend.push('Extension window');
  legend.push('Due', 'Special consideration');
  return legend;
}
