// When each coming exam is and where: the student's typed details, the timetable's exam event on
// the platform's day, the platform's due date, an older per-unit record and, failing all, the
// first morning of the exam period.
import type { TimetableEvent } from '../study/timetable/ics';
import { readJson, writeJson } from '../study/data/studyStorage';
import { assessmentKind, type AssessmentKind } from '../study/assessments/assessments';
import { addDays, inDaysOrWeeks, sameDay, shortDateYear, startOfDay, timeHHMM } from '../study/terms/dates';
import { teachingWeekOf, termsInForce } from '../study/terms/terms';

export const examEntriesKey = 'lumora-exam-dates';
export const unitExamDetailsKey = 'lumora-exam-details';

export type ExamSource = 'timetable' | 'canvas' | 'manual' | 'none';

export const examDateSourceLabels: Record<ExamSource, string> = {
  timetable: 'From your timetable',
  canvas: 'From Canvas',
  manual: 'Entered by you',
  none: 'Not set yet',
};

export interface ExamEntry {
  /** "YYYY-MM-DDTHH:MM" in local time, or null. */
  when: string | null;
  venue: string;
  seat: string;
  conditions: string;
}

export interface UnitExamRecord {
  name?: string;
  when?: string | null;
  whenText?: string;
  venue?: string;
  seat?: string;
  conditions?: string;
}

export interface UnitExam {
  unit: string;
  name: string;
  when: string | null;
  whenText: string;
  venue: string;
  seat: string;
  conditions: string;
  source: ExamSource;
}

export interface ExamAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  dueText?: string;
  status: string;
  weight?: number | null;
  kind?: AssessmentKind;
  final?: boolean;
  group?: string;
}

export interface ExamScheduleEntry {
  assessment: ExamAssessment;
  /** ISO time, or null. */
  at: string | null;
  dated: boolean;
  source: ExamSource;
  venue: string;
  seat: string;
  conditions: string;
  viaUnit: boolean;
}

export interface ExamSummary {
  id: string;
  unit: string;
  name: string;
  at: string;
  weight: number | null;
  dated: boolean;
  weeks: number[];
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown) => (typeof v === 'string' ? v : '');

export function readExamEntries(): Record<string, ExamEntry> {
  const raw = readJson(examEntriesKey);
  if (!isRecord(raw)) return {};
  const out: Record<string, ExamEntry> = {};
  for (const [id, e] of Object.entries(raw)) {
    if (!isRecord(e)) continue;
    out[id] = {
      when: typeof e.when === 'string' && e.when ? e.when : null,
      venue: text(e.venue),
      seat: text(e.seat),
      conditions: text(e.conditions),
    };
  }
  return out;
}

/** False when storage refused the change, so nothing changed. */
export function saveExamEntry(id: string, fields: Partial<ExamEntry>): boolean {
  const entry: ExamEntry = {
    when: fields.when?.trim() ? fields.when.trim() : null,
    venue: (fields.venue ?? '').trim(),
    seat: (fields.seat ?? '').trim(),
    conditions: (fields.conditions ?? '').trim(),
  };
  const all = readExamEntries();
  if (!entry.when && !entry.venue && !entry.seat && !entry.conditions) delete all[id];
  else all[id] = entry;
  return writeJson(examEntriesKey, all);
}

export function readUnitExamDetails(): Record<string, UnitExamRecord> {
  const raw = readJson(unitExamDetailsKey);
  if (!isRecord(raw)) return {};
  const out: Record<string, UnitExamRecord> = {};
  for (const [unit, r] of Object.entries(raw)) if (isRecord(r)) out[unit] = r as UnitExamRecord;
  return out;
}

export function clearUnitExamDetails(unit: string): boolean {
  const all = readUnitExamDetails();
  if (!(unit in all)) return true;
  delete all[unit];
  return writeJson(unitExamDetailsKey, all);
}

export function clearExamEntry(entry: Pick<ExamScheduleEntry, 'assessment' | 'viaUnit'>): boolean {
  const all = readExamEntries();
  delete all[entry.assessment.id];
  if (!writeJson(examEntriesKey, all)) return false;
  return entry.viaUnit ? clearUnitExamDetails(entry.assessment.unit) : true;
}

/** The time of a date text, or null when it is empty or does not parse. */
export function timeOf(value: string | null | undefined): number | null {
  if (!value) return null;
  const t = Date.parse(value);
  return Number.isNaN(t) ? null : t;
}

const examWord = /\b(?:exam|examination)\b/i;

const defaultExam = (unit: string): UnitExam => ({
  unit,
  name: 'Final exam',
  when: null,
  whenText: '',
  venue: '',
  seat: '',
  conditions: '',
  source: 'none',
});

export function unitExamGuess(
  unit: string,
  events: readonly TimetableEvent[] | null | undefined,
  assessments: readonly ExamAssessment[],
): UnitExam {
  const guess = defaultExam(unit);
  const sittings = (events ?? [])
    .filter((e) => e.unit === unit && examWord.test(e.title) && timeOf(e.start) !== null)
    .sort((a, b) => timeOf(a.start)! - timeOf(b.start)!);
  if (sittings[0]) {
    const e = sittings[0];
    return { ...guess, name: e.title, when: e.start, venue: e.where ?? '', source: 'timetable' };
  }
  const listed = assessments
    .filter((a) => a.unit === unit && (a.final || examWord.test(a.name)))
    .sort((a, b) => (timeOf(a.due) ?? Infinity) - (timeOf(b.due) ?? Infinity));
  if (listed[0]) {
    const a = listed[0];
    const due = timeOf(a.due) !== null ? a.due : null;
    return { ...guess, name: a.name, when: due, whenText: due ? '' : (a.dueText ?? ''), source: 'canvas' };
  }
  return guess;
}

const filled = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

export function withUnitDetails(guess: UnitExam, record: UnitExamRecord | null | undefined): UnitExam {
  if (!record) return guess;
  const pick = (k: 'name' | 'whenText' | 'venue' | 'seat' | 'conditions') =>
    filled(record[k]) ? record[k] : guess[k];
  const any = Object.values(record).some(filled);
  return {
    ...guess,
    name: pick('name'),
    whenText: pick('whenText'),
    venue: pick('venue'),
    seat: pick('seat'),
    conditions: pick('conditions'),
    when: 'when' in record ? (record.when ?? null) : guess.when,
    source: any ? 'manual' : guess.source,
  };
}

/** 09:00 on the first exam day of the first term whose exams are not over, while still ahead. */
export function examPeriodFallback(today: Date): Date | null {
  const day = startOfDay(today);
  const term = termsInForce().find((t) => t.examEnd >= day);
  if (!term) return null;
  const at = new Date(term.examStart.getFullYear(), term.examStart.getMonth(), term.examStart.getDate(), 9);
  return at.getTime() > today.getTime() ? at : null;
}

const isDone = (status: string) => status === 'submitted' || status === 'marked';

export function examSchedule(input: {
  assessments: readonly ExamAssessment[];
  events: readonly TimetableEvent[] | null | undefined;
  today: Date;
  entries?: Record<string, ExamEntry>;
  unitDetails?: Record<string, UnitExamRecord>;
}): ExamScheduleEntry[] {
  const entries = input.entries ?? readExamEntries();
  const unitDetails = input.unitDetails ?? readUnitExamDetails();
  const now = input.today.getTime();
  const exams = input.assessments.filter((a) => assessmentKind(a) === 'exam' && !isDone(a.status));
  const undatedPerUnit = new Map<string, number>();
  for (const a of exams)
    if (timeOf(a.due) === null) undatedPerUnit.set(a.unit, (undatedPerUnit.get(a.unit) ?? 0) + 1);
  const fallback = examPeriodFallback(input.today);

  const out: ExamScheduleEntry[] = [];
  for (const a of exams) {
    const due = timeOf(a.due);
    const unitLevel =
      due === null && undatedPerUnit.get(a.unit) === 1
        ? withUnitDetails(unitExamGuess(a.unit, input.events, []), unitDetails[a.unit])
        : null;
    const entry = entries[a.id] ?? { when: null, venue: '', seat: '', conditions: '' };
    const entryAt = timeOf(entry.when);
    const timetable = input.events?.length ? unitExamGuess(a.unit, input.events, []) : null;
    const timetableAt = timetable?.source === 'timetable' ? timeOf(timetable.when) : null;
    const timetableCounts =
      timetableAt !== null && due !== null && sameDay(new Date(timetableAt), new Date(due));
    const unitAt = unitLevel ? timeOf(unitLevel.when) : null;

    let at: number | null = null;
    let source: ExamSource = 'none';
    if (entryAt !== null) [at, source] = [entryAt, 'manual'];
    else if (timetableCounts) [at, source] = [timetableAt, 'timetable'];
    else if (due !== null) [at, source] = [due, 'canvas'];
    else if (unitAt !== null) [at, source] = [unitAt, unitLevel!.source];
    else if (fallback) at = fallback.getTime();
    const dated = entryAt !== null || due !== null || unitAt !== null;
    if (at !== null && at <= now) continue;

    out.push({
      assessment: a,
      at: at === null ? null : new Date(at).toISOString(),
      dated,
      source,
      venue: entry.venue || unitLevel?.venue || (timetableCounts ? timetable!.venue : ''),
      seat: entry.seat || unitLevel?.seat || '',
      conditions: entry.conditions || unitLevel?.conditions || '',
      viaUnit: unitLevel?.source === 'manual',
    });
  }
  return out.sort(
    (x, y) =>
      (timeOf(x.at) ?? Infinity) - (timeOf(y.at) ?? Infinity) ||
      (x.assessment.unit < y.assessment.unit ? -1 : x.assessment.unit > y.assessment.unit ? 1 : 0),
  );
}

export function examSummary(entry: ExamScheduleEntry): ExamSummary | null {
  if (!entry.at) return null;
  const at = new Date(entry.at);
  const week = teachingWeekOf(addDays(at, -1));
  const weeks =
    typeof week === 'number'
      ? Array.from({ length: week }, (_, i) => i + 1)
      : Array.from({ length: 13 }, (_, i) => i + 1);
  return {
    id: entry.assessment.id,
    unit: entry.assessment.unit,
    name: entry.assessment.name,
    at: entry.at,
    weight: entry.assessment.weight ?? null,
    dated: entry.dated,
    weeks,
  };
}

export function examWhenText(entry: Pick<ExamScheduleEntry, 'at' | 'dated'>, today: Date): string {
  if (!entry.at) return 'Date not out yet';
  const at = new Date(entry.at);
  if (!entry.dated) return `Date not out yet · planned to ${shortDateYear(at, today)}`;
  return `${shortDateYear(at, today)}, ${timeHHMM(at)} · ${inDaysOrWeeks(today, at)}`;
}

export function examCountdown(
  now: Date,
  date: Date | string | null | undefined,
): { text: string; hours: number; past: boolean } | null {
  const t = date instanceof Date ? date.getTime() : timeOf(date);
  if (t === null || Number.isNaN(t)) return null;
  const hours = (t - now.getTime()) / 3_600_000;
  if (hours < 0) {
    const text = -hours < 24 ? `${Math.round(-hours)} h ago` : `${Math.round(-hours / 24)} days ago`;
    return { text, hours, past: true };
  }
  const minutes = Math.round(hours * 60);
  const text =
    minutes < 60
      ? `in ${Math.max(1, minutes)} min`
      : hours < 48
        ? `in ${Math.round(hours)} h`
        : `in ${Math.round(hours / 24)} days`;
  return { text, hours, past: false };
}

/** The date-and-time field's value of an ISO time: "YYYY-MM-DDTHH:MM" in local time. */
export function localFieldValue(iso: string | null): string {
  const t = timeOf(iso);
  if (t === null) return '';
  const d = new Date(t);
  const ymd = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  return `${ymd}T${timeHHMM(d)}`;
}
