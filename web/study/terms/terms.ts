// Term calendars of the universities we know, and the week of term or phase of the semester for
// any local date.

import { addDays, daysBetween, inDaysOrWeeks, shortDateYear, startOfDay } from './dates';
import { findUniversityRow, quenbyRow, universityIdInForce, type UniversityRow } from './universityInForce';

export interface TermShape {
  weeks: number;
  breakWeeks: number;
  breakLabel: string;
  studyLabel: string | null;
}

export const termShapes = {
  default: { weeks: 13, breakWeeks: 1, breakLabel: 'Mid-semester break', studyLabel: 'STUVAC' },
  twelveWeek: { weeks: 12, breakWeeks: 1, breakLabel: 'Mid-session StuVac', studyLabel: 'StuVac' },
  twoWeekBreak: { weeks: 12, breakWeeks: 2, breakLabel: 'Teaching break', studyLabel: null },
} satisfies Record<string, TermShape>;

export interface Term extends TermShape {
  label: string;
  /** A Monday. */
  start: Date;
  breakStart: Date | null;
  /** First day of the study vacation. */
  stuvac: Date;
  examStart: Date;
  /** Last exam day, inclusive. */
  examEnd: Date;
  results: Date | null;
}

export interface TermDates {
  stuvac: string;
  examStart: string;
  examEnd: string;
  results?: string | null;
}

/** Local midnight of a "YYYY-MM-DD" text. */
function day(ymd: string): Date {
  const [y, m, d] = ymd.split('-').map(Number);
  return new Date(y, m - 1, d);
}

function teachingSpanWeeks(term: Pick<Term, 'breakStart'> & Partial<TermShape>): number {
  const weeks = term.weeks ?? 13;
  return term.breakStart ? weeks + (term.breakWeeks ?? 1) : weeks;
}

/** A term; without dates the study vacation and exams follow the end of teaching. */
export function makeTerm(
  label: string,
  start: string,
  breakStart: string | null,
  dates: TermDates | null = null,
  shape: TermShape | number = termShapes.default,
): Term {
  const form = typeof shape === 'number' ? { ...termShapes.default, weeks: shape } : shape;
  const startDay = day(start);
  const breakDay = breakStart ? day(breakStart) : null;
  let stuvac: Date;
  let examStart: Date;
  let examEnd: Date;
  let results: Date | null = null;
  if (dates) {
    stuvac = day(dates.stuvac);
    examStart = day(dates.examStart);
    examEnd = day(dates.examEnd);
    results = dates.results ? day(dates.results) : null;
  } else {
    stuvac = addDays(startDay, 7 * teachingSpanWeeks({ ...form, breakStart: breakDay }));
    examStart = addDays(stuvac, 7);
    examEnd = addDays(examStart, 12);
  }
  return { label, start: startDay, breakStart: breakDay, ...form, stuvac, examStart, examEnd, results };
}

const dated = (stuvac: string, examStart: string, examEnd: string, results: string | null = null) => ({
  stuvac,
  examStart,
  examEnd,
  results,
});

export const termTables: Record<string, Term[]> = {
  uqby: [
    makeTerm('S1 2026', '2026-02-23', '2026-04-06', dated('2026-06-01', '2026-06-09', '2026-06-20')),
    makeTerm(
      'S2 2026',
      '2026-08-03',
      '2026-09-28',
      dated('2026-11-09', '2026-11-16', '2026-11-28', '2026-12-16'),
    ),
    makeTerm('S1 2027', '2027-02-22', '2027-03-29'),
    makeTerm('S2 2027', '2027-08-02', '2027-09-27'),
  ],
  uts: [
    ['Autumn 2026', '2026-02-16', '2026-04-06', '2026-05-18', '2026-05-25', '2026-06-12', '2026-06-29'],
    ['Spring 2026', '2026-07-27', '2026-09-21', '2026-10-26', '2026-11-02', '2026-11-20', '2026-12-07'],
    ['Autumn 2027', '2027-02-15', '2027-04-12', '2027-05-17', '2027-05-24', '2027-06-11', '2027-06-28'],
    ['Spring 2027', '2027-07-26', '2027-09-20', '2027-10-25', '2027-11-01', '2027-11-19', '2027-12-06'],
  ].map(([label, start, brk, stuvac, examStart, examEnd, results]) =>
    makeTerm(label, start, brk, dated(stuvac, examStart, examEnd, results), termShapes.twelveWeek),
  ),
  anu: [
    ['S1 2026', '2026-02-23', '2026-04-06', '2026-06-01', '2026-06-04', '2026-06-20', '2026-07-08'],
    ['S2 2026', '2026-07-27', '2026-09-07', '2026-11-02', '2026-11-05', '2026-11-21', '2026-12-09'],
    ['S1 2027', '2027-02-22', '2027-04-05', '2027-05-31', '2027-06-03', '2027-06-19', '2027-07-07'],
    ['S2 2027', '2027-07-26', '2027-09-06', '2027-11-01', '2027-11-04', '2027-11-20', '2027-12-08'],
  ].map(([label, start, brk, stuvac, examStart, examEnd, results]) =>
    makeTerm(label, start, brk, dated(stuvac, examStart, examEnd, results), termShapes.twoWeekBreak),
  ),
};

/** The university row in force: the chosen one, else the default university's. */
export function defaultUniversity(): UniversityRow {
  const id = universityIdInForce();
  return (id && findUniversityRow(id)) || findUniversityRow(quenbyRow.id) || quenbyRow;
}

/** The default university's terms when nothing is chosen; a chosen university without a table has none. */
export function termsInForce(): Term[] {
  const id = universityIdInForce();
  if (id === null) return termTables.uqby;
  return termTables[id] ?? [];
}

export function weeksPerTerm(): number {
  return termsInForce()[0]?.weeks ?? 13;
}

export type WeekOfTerm = number | 'break' | null;

type TermLike = Pick<Term, 'start' | 'breakStart'> & Partial<TermShape>;

export function weekInTerm(date: Date, term: TermLike): WeekOfTerm {
  const d = startOfDay(date);
  const weeks = term.weeks ?? 13;
  const breakWeeks = term.breakWeeks ?? 1;
  const endOfTeaching = addDays(term.start, 7 * teachingSpanWeeks(term));
  if (d < term.start || d >= endOfTeaching) return null;
  let week = Math.floor(daysBetween(term.start, d) / 7) + 1;
  if (term.breakStart) {
    const endOfBreak = addDays(term.breakStart, 7 * breakWeeks);
    if (d >= term.breakStart && d < endOfBreak) return 'break';
    if (d >= endOfBreak) week -= breakWeeks;
  }
  return week >= 1 && week <= weeks ? week : null;
}

export function teachingWeekOf(date: Date): WeekOfTerm {
  for (const term of termsInForce()) {
    const week = weekInTerm(date, term);
    if (week !== null) return week;
  }
  return null;
}

/** The week of term; inside a break, the week of the same weekday a week earlier. */
export function teachingWeekNear(date: Date): number | null {
  const week = teachingWeekOf(date);
  if (week !== 'break') return week;
  const before = teachingWeekOf(addDays(date, -7));
  return typeof before === 'number' ? before : null;
}

export function breakLabel(): string {
  return termsInForce()[0]?.breakLabel ?? 'Mid-semester break';
}

export function studyWeekLabel(term: Pick<Term, 'studyLabel'>): string {
  return term.studyLabel ?? 'Before exams';
}

export type TermPosition =
  | { kind: 'teaching'; week: number; term: Term }
  | { kind: 'break'; term: Term; resumes: Date; nextWeek: number }
  | { kind: 'stuvac'; term: Term }
  | { kind: 'exams'; term: Term }
  | { kind: 'over'; term: Term | null; next: Term | null };

export function termPosition(date: Date): TermPosition {
  const d = startOfDay(date);
  const terms = termsInForce();
  for (const term of terms) {
    const week = weekInTerm(d, term);
    if (typeof week === 'number') return { kind: 'teaching', week, term };
    if (week === 'break' && term.breakStart) {
      const resumes = addDays(term.breakStart, 7 * term.breakWeeks);
      const next = weekInTerm(resumes, term);
      return { kind: 'break', term, resumes, nextWeek: typeof next === 'number' ? next : 1 };
    }
    if (d >= term.stuvac && d < term.examStart) return { kind: 'stuvac', term };
    if (d >= term.examStart && d <= term.examEnd) return { kind: 'exams', term };
  }
  let previous: Term | null = null;
  let next: Term | null = null;
  for (const term of terms) {
    if (term.examEnd < d && (!previous || term.examEnd > previous.examEnd)) previous = term;
    if (term.start > d && (!next || term.start < next.start)) next = term;
  }
  return { kind: 'over', term: previous, next };
}

export interface TermPhase {
  phase: TermPosition['kind'];
  label: string;
  detail: string | null;
}

/** The header line for a date: "Week 3 of 13" with "STUVAC in 9 weeks", and the like. */
export function termPhase(date: Date): TermPhase {
  const position = termPosition(date);
  switch (position.kind) {
    case 'teaching': {
      const { term } = position;
      return {
        phase: 'teaching',
        label: `Week ${position.week} of ${term.weeks ?? weeksPerTerm()}`,
        detail: term.studyLabel
          ? `${term.studyLabel} ${inDaysOrWeeks(date, term.stuvac)}`
          : `Exams ${inDaysOrWeeks(date, term.examStart)}`,
      };
    }
    case 'break':
      return {
        phase: 'break',
        label: position.term.breakLabel,
        detail: `Week ${position.nextWeek} from ${shortDateYear(position.resumes, date)}`,
      };
    case 'stuvac':
      return {
        phase: 'stuvac',
        label: studyWeekLabel(position.term),
        detail: `Exams ${inDaysOrWeeks(date, position.term.examStart)}`,
      };
    case 'exams':
      return {
        phase: 'exams',
        label: 'Exam period',
        detail: `Ends ${shortDateYear(position.term.examEnd, date)}`,
      };
    case 'over': {
      const { term, next } = position;
      let detail: string | null = null;
      if (term?.results && startOfDay(date) < term.results) {
        detail = `Results ${shortDateYear(term.results, date)}`;
      } else if (next) {
        detail = `${next.label.split(/\s+/)[0]} starts ${shortDateYear(next.start, date)}`;
      }
      return { phase: 'over', label: 'Semester over', detail };
    }
  }
}

/**
 * The week a study page opens on: the teaching week (in a break, the week before it); in study
 * vacation, exams or after a term, the term's last week; otherwise 1.
 */
export function studyWeekOf(date: Date): number {
  const near = teachingWeekNear(date);
  if (near !== null && near >= 1 && near <= 13) return near;
  const position = termPosition(date);
  if (position.kind === 'stuvac' || position.kind === 'exams') return position.term.weeks;
  if (position.kind === 'over') return position.term?.weeks ?? termsInForce()[0]?.weeks ?? 1;
  return 1;
}
