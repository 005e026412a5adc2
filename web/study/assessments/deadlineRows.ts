// The deadline rows of the study data: one per assessment, exam sittings attached to their exam
// rows or listed on their own, and the due text of a row.
import { dueInfo, type AssessmentStatus } from '../../ui';
import type { Assessment, AssessmentKind } from './assessments';
import { assessmentKind } from './assessments';
import { shortDateYear, weekdayShort } from '../terms/dates';
import type { ExamSitting } from '../../shell/contracts/exams';

export type RowSource = 'canvas' | 'manual' | 'exam';

export interface RowExam {
  name: string;
  venue: string;
  seat: string;
  conditions: string;
  source: ExamSitting['source'];
}

export interface DeadlineRow {
  id: string;
  assessment: Assessment;
  source: RowSource;
  kind: AssessmentKind;
  due: Date | null;
  open: boolean;
  exam?: RowExam;
  datedBySitting?: true;
}

const parseDue = (due: string | null | undefined): Date | null => {
  if (!due) return null;
  const d = new Date(due);
  return Number.isNaN(d.getTime()) ? null : d;
};

const sameName = (a: string) => a.trim().toLowerCase().replace(/\s+/g, ' ');

const kindOf = (a: Assessment): AssessmentKind => assessmentKind(a);

/** An exam whose time has passed. */
export function isSat(row: DeadlineRow, now: Date): boolean {
  return row.kind === 'exam' && row.due !== null && row.due.getTime() < now.getTime();
}

/** Open means still to do: todo or doing, and not an exam that has been sat. */
export function isOpen(row: DeadlineRow, now: Date): boolean {
  return row.open && !isSat(row, now);
}

/** The status the page shows: a sat exam still marked open reads as submitted. */
export function shownStatus(row: DeadlineRow, now: Date): AssessmentStatus {
  if (row.open && isSat(row, now)) return 'submitted';
  return row.assessment.status;
}

const hasSittingFacts = (s: ExamSitting) => Boolean(s.when || s.venue?.trim() || s.seat?.trim());

export function buildRows(
  assessments: readonly Assessment[],
  unitCodes: readonly string[],
  sittingOf: (unit: string) => ExamSitting | null = () => null,
): DeadlineRow[] {
  const rows: DeadlineRow[] = assessments.map((a) => {
    const kind = kindOf(a);
    const row: DeadlineRow = {
      id: a.id,
      assessment: a,
      source: a.manual ? 'manual' : 'canvas',
      kind,
      due: parseDue(a.due),
      open: a.status === 'todo' || a.status === 'doing',
    };
    if (a.manual && kind === 'exam')
      row.exam = { name: a.name, venue: a.note ?? '', seat: '', conditions: '', source: 'manual' };
    return row;
  });

  const attached = new Set<string>();
  for (const unit of unitCodes) {
    const sitting = sittingOf(unit);
    if (!sitting || (sitting.source !== 'timetable' && sitting.source !== 'manual')) continue;
    if (!hasSittingFacts(sitting)) continue;
    const free = rows.filter((r) => r.assessment.unit === unit && r.kind === 'exam' && !attached.has(r.id));
    const wanted = sitting.name ? sameName(sitting.name) : null;
    const target =
      (wanted !== null ? free.find((r) => sameName(r.assessment.name) === wanted) : undefined) ??
      free.find((r) => r.assessment.final) ??
      (free.length === 1 ? free[0] : undefined) ??
      free.find((r) => r.due === null);
    const exam: RowExam = {
      name: sitting.name?.trim() || target?.assessment.name || 'Final exam',
      venue: sitting.venue?.trim() ?? '',
      seat: sitting.seat?.trim() ?? '',
      conditions: sitting.conditions?.trim() ?? '',
      source: sitting.source,
    };
    const when = parseDue(sitting.when);
    if (target) {
      attached.add(target.id);
      target.exam = exam;
      if (when) {
        target.due = when;
        target.datedBySitting = true;
      }
    } else if (when) {
      const id = `exam:${unit}`;
      rows.push({
        id,
        source: 'exam',
        kind: 'exam',
        due: when,
        open: true,
        exam,
        assessment: {
          id,
          unit,
          name: sitting.name?.trim() || 'Final exam',
          weight: null,
          due: when.toISOString(),
          ai: 'no',
          status: 'todo',
          mark: null,
          kind: 'exam',
        },
      });
    }
  }
  return rows;
}

const weekdayShortOf = (d: Date) => weekdayShort[d.getDay()];

/** The short date, with the year when it is not this year. */
export const shortDate = (d: Date, now: Date) => shortDateYear(d, now);

export interface RowDue {
  text: string;
  className: string;
}

export function rowDueText(row: DeadlineRow, now: Date): RowDue {
  if (!row.due)
    return { text: row.kind === 'exam' ? 'Date not out yet' : 'No due date', className: 'text-ink-3' };
  if (!isOpen(row, now)) return { text: shortDate(row.due, now), className: 'text-ink-3' };
  const info = dueInfo(row.due, now);
  if (info.overdue) return { text: info.text, className: info.className };
  if (info.urgency === 'urgent')
    return { text: `${weekdayShortOf(row.due)}, ${info.text}`, className: info.className };
  return { text: shortDate(row.due, now), className: info.className };
}
