// The SM-2 schedule of one card, on local calendar days written "YYYY-MM-DD".
import { isoDate } from '../study/terms/dates';

export interface CardSchedule {
  /** The first local day on which the card is due. */
  due: string;
  interval: number;
  ease: number;
  reps: number;
  lapses: number;
  lastGrade: number | null;
}

export type Grade = 0 | 1 | 2 | 3 | 4 | 5;

/** The grades offered after a card is shown, in button order. */
export const gradeChoices: readonly { grade: Grade; label: string }[] = [
  { grade: 1, label: 'Again' },
  { grade: 3, label: 'Hard' },
  { grade: 4, label: 'Good' },
  { grade: 5, label: 'Easy' },
];

export const minEase = 1.3;
export const startEase = 2.5;

/** The local day of a time, "YYYY-MM-DD". */
export const dayOf = (date: Date): string => isoDate(date);

const dayPattern = /^(\d{4})-(\d{2})-(\d{2})$/;
export const isDayText = (text: unknown): text is string => typeof text === 'string' && dayPattern.test(text);

function dayFields(day: string): [number, number, number] | null {
  const m = dayPattern.exec(day);
  return m ? [Number(m[1]), Number(m[2]) - 1, Number(m[3])] : null;
}

/** The day n calendar days after the given one. */
export function addDays(day: string, n: number): string {
  const f = dayFields(day);
  if (!f) throw new Error(`Not a day: ${JSON.stringify(day)}`);
  // Noon keeps a daylight-saving change at midnight from moving the date.
  return isoDate(new Date(f[0], f[1], f[2] + n, 12));
}

// Products such as 6 × 2.7 land a hair off their decimal value; twelve significant digits put
// them back before rounding half up.
const tidy = (x: number) => Number(x.toPrecision(12));
export const roundHalfUp = (x: number) => Math.floor(tidy(x) + 0.5);
export const round2 = (x: number) => Math.floor(tidy(x * 100) + 0.5) / 100;

export function newSchedule(day: string): CardSchedule {
  return { due: day, interval: 0, ease: startEase, reps: 0, lapses: 0, lastGrade: null };
}

export function nextSchedule(s: CardSchedule, grade: number, day: string): CardSchedule {
  if (grade < 3) {
    return {
      due: addDays(day, 1),
      interval: 1,
      ease: Math.max(minEase, round2(s.ease - 0.2)),
      reps: 0,
      lapses: s.lapses + 1,
      lastGrade: grade,
    };
  }
  const reps = s.reps + 1;
  const interval = reps === 1 ? 1 : reps === 2 ? 6 : Math.max(1, roundHalfUp(s.interval * s.ease));
  const q = 5 - grade;
  const ease = Math.max(minEase, round2(s.ease + (0.1 - q * (0.08 + q * 0.02))));
  return { due: addDays(day, interval), interval, ease, reps, lapses: s.lapses, lastGrade: grade };
}

export const isDue = (s: CardSchedule, day: string): boolean => s.due <= day;

/** Whole days from the due day to the given day, at least 0. */
export function overdueDays(s: CardSchedule, day: string): number {
  const from = dayFields(s.due);
  const to = dayFields(day);
  if (!from || !to) return 0;
  const days = Math.round((Date.UTC(...to) - Date.UTC(...from)) / 86_400_000);
  return Number.isFinite(days) ? Math.max(0, days) : 0;
}

/** What a grade button shows under it: the interval that grade would give. */
export function intervalLabel(s: CardSchedule, grade: number, day: string): string {
  return `${nextSchedule(s, grade, day).interval} d`;
}

export function cardDueText(s: CardSchedule, day: string): string {
  const late = overdueDays(s, day);
  if (late > 0) return `Overdue by ${late} ${late === 1 ? 'day' : 'days'}`;
  if (isDue(s, day)) return 'Due today';
  return `Next on ${s.due}`;
}

const neverReviewed = (s: CardSchedule) => s.reps === 0 && s.lapses === 0 && s.lastGrade === null;

/** Estimated review time in whole minutes, at least 1 when there is any card. */
export function reviewMinutes(entries: readonly { sched: CardSchedule }[]): number {
  if (entries.length === 0) return 0;
  let seconds = 0;
  for (const { sched } of entries) {
    seconds += neverReviewed(sched) ? 20 : sched.lastGrade !== null && sched.lastGrade < 3 ? 15 : 10;
  }
  return Math.max(1, roundHalfUp(seconds / 60));
}

export function minutesText(minutes: number): string {
  return minutes <= 1 ? 'about a minute' : `about ${minutes} min`;
}
