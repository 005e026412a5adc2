// The Deadlines page's filters, order, summary and board moves over the deadline rows of the
// study data.
import { dueUrgency, hoursUntil, statusLabels, type AiRule, type AssessmentStatus } from '../ui';
import type { Assessment, AssessmentKind } from '../study/assessments/assessments';
import { numberText } from '../study/assessments/assessmentEdits';
import { assessmentKinds } from '../study/assessments/assessments';
import { addDays, startOfDay } from '../study/terms/dates';
import { isOpen, isSat, shownStatus, type DeadlineRow } from '../study/assessments/deadlineRows';
import { ownRuleOf, type RuleOf } from '../study/assessments/aiRules';

export type StatusFilter = 'open' | 'done' | 'submitted' | 'marked' | 'all';
export const statusFilterLabels: Record<StatusFilter, string> = {
  open: 'Open',
  done: 'Done',
  submitted: 'Submitted',
  marked: 'Marked',
  all: 'All',
};

export interface Filters {
  unit: string | null;
  next7: boolean;
  aiAllowed: boolean;
  kinds: readonly AssessmentKind[];
  status: StatusFilter;
  query: string;
}

export const startFilters: Filters = {
  unit: null,
  next7: false,
  aiAllowed: false,
  kinds: assessmentKinds,
  status: 'open',
  query: '',
};

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const isLatestFirst = (status: StatusFilter) =>
  status === 'done' || status === 'submitted' || status === 'marked';

/** List order: soonest first, undated last; ties by weight, unit and name. Done views show the latest first. */
export function sortRows(rows: readonly DeadlineRow[], status: StatusFilter = 'open'): DeadlineRow[] {
  const latestFirst = isLatestFirst(status);
  return [...rows].sort((x, y) => {
    if (x.due && !y.due) return -1;
    if (!x.due && y.due) return 1;
    if (x.due && y.due && x.due.getTime() !== y.due.getTime()) {
      const d = x.due.getTime() - y.due.getTime();
      return latestFirst ? -d : d;
    }
    const w = (y.assessment.weight ?? -1) - (x.assessment.weight ?? -1);
    if (w !== 0) return w;
    return (
      compareText(x.assessment.unit, y.assessment.unit) || compareText(x.assessment.name, y.assessment.name)
    );
  });
}

type Ordered = WeakMap<readonly DeadlineRow[], readonly DeadlineRow[]>;
const ordered: { soonest: Ordered; latest: Ordered } = { soonest: new WeakMap(), latest: new WeakMap() };

/**
 * The rows in list order, sorted once for each list of rows (the study data's rows are one list
 * until the data changes); a filter keeps the order, so what is shown needs no sort of its own.
 */
export function rowsInOrder(
  rows: readonly DeadlineRow[],
  status: StatusFilter = 'open',
): readonly DeadlineRow[] {
  const held = isLatestFirst(status) ? ordered.latest : ordered.soonest;
  let sorted = held.get(rows);
  if (!sorted) {
    sorted = sortRows(rows, status);
    held.set(rows, sorted);
  }
  return sorted;
}

// From the start of today to the start of the eighth day on: the next 7 calendar days, worked
// out once for each `now` rather than for each row.
let next7: { now: number; from: number; to: number } | null = null;
const next7Of = (now: Date) => {
  if (next7?.now !== now.getTime())
    next7 = { now: now.getTime(), from: startOfDay(now).getTime(), to: addDays(now, 8).getTime() };
  return next7;
};

/** Open, dated and 0 to 7 calendar days ahead. */
export function dueInNext7(row: DeadlineRow, now: Date): boolean {
  if (!isOpen(row, now) || !row.due) return false;
  const { from, to } = next7Of(now);
  const at = row.due.getTime();
  return at >= from && at < to;
}

const aiAllowedRules = new Set<AiRule>(['limited', 'allowed-acknowledge', 'allowed']);

export function matches(
  row: DeadlineRow,
  f: Filters,
  now: Date,
  withStatus = true,
  ruleOf: RuleOf = ownRuleOf,
): boolean {
  const a = row.assessment;
  if (f.unit && a.unit !== f.unit) return false;
  if (f.next7 && !dueInNext7(row, now)) return false;
  if (f.aiAllowed && !aiAllowedRules.has(ruleOf(a))) return false;
  if (!f.kinds.includes(row.kind)) return false;
  const q = f.query.trim().toLowerCase();
  if (q && ![a.name, a.unit, a.note ?? ''].some((t) => t.toLowerCase().includes(q))) return false;
  if (!withStatus) return true;
  switch (f.status) {
    case 'open':
      return isOpen(row, now);
    case 'done':
      return !isOpen(row, now);
    case 'all':
      return true;
    default:
      return shownStatus(row, now) === f.status;
  }
}

/** The number on the "Filters" chip. */
export function extraFilterCount(f: Filters, view: 'list' | 'board'): number {
  const kindsAll = f.kinds.length === assessmentKinds.length;
  const examsOnly = f.kinds.length === 1 && f.kinds[0] === 'exam';
  let n = kindsAll || examsOnly ? 0 : 1;
  if (view === 'list' && f.status !== 'open' && f.status !== 'done') n += 1;
  return n;
}

export function isStartState(f: Filters): boolean {
  return (
    f.unit === null &&
    !f.next7 &&
    !f.aiAllowed &&
    f.kinds.length === assessmentKinds.length &&
    f.status === 'open' &&
    f.query.trim() === ''
  );
}

export function summaryLine(rows: readonly DeadlineRow[], shown: number, f: Filters, now: Date): string {
  if (rows.length === 0) return '';
  const parts: string[] = [];
  const filtered = !isStartState(f);
  // One pass over every row: the counts, and no date text for any of them.
  let open = 0;
  let week = 0;
  let urgent = 0;
  let doing = 0;
  for (const r of rows) {
    if (!isOpen(r, now)) continue;
    open += 1;
    if (dueInNext7(r, now)) week += 1;
    if (r.due && dueUrgency(hoursUntil(r.due, now)) === 'urgent') urgent += 1;
    if (r.assessment.status === 'doing') doing += 1;
  }
  if (filtered) parts.push(`${shown} of ${rows.length}`);
  else if (open === 0) return 'Nothing left this semester';
  else parts.push(`${open} left this semester`);
  if (!filtered || week > 0) parts.push(`${week} in the next 7 days`);
  if (urgent > 0) parts.push(`${urgent} due in 48 h`);
  if (doing > 0) parts.push(`${doing} in progress`);
  return parts.join(' · ');
}

/** The first open row that is not an exam, in list order. */
export function nextDue(rows: readonly DeadlineRow[], now: Date): DeadlineRow | null {
  return rowsInOrder(rows).find((r) => isOpen(r, now) && r.kind !== 'exam') ?? null;
}

export const weightText = (a: Pick<Assessment, 'hurdle' | 'weight'>) =>
  a.hurdle ? 'Hurdle' : a.weight === null ? '' : `${a.weight}%`;

export type MoveResult = { ok: true } | { ok: false; reason: string | null };

/** Whether a card may move to a column; a null reason is a silent refusal. */
export function boardMove(
  row: DeadlineRow,
  target: AssessmentStatus,
  now: Date,
  statusLock: (id: string) => string | null,
): MoveResult {
  if (shownStatus(row, now) === target) return { ok: false, reason: null };
  const lock = statusLock(row.id);
  if (lock) return { ok: false, reason: lock };
  if (row.exam?.source === 'timetable' || row.source === 'exam')
    return { ok: false, reason: 'It comes from the exam timetable, so there is no status to change.' };
  if (row.kind === 'exam' && target !== 'todo' && target !== 'marked')
    return { ok: false, reason: 'An exam is sat, not started or submitted.' };
  if (isSat(row, now) && target === 'todo')
    return { ok: false, reason: 'It has been sat, so it can only be marked.' };
  return { ok: true };
}

/** Alt with an arrow: the next column that way, else the one beyond, skipping refused ones. */
export function keyboardMoveTarget(
  row: DeadlineRow,
  direction: 1 | -1,
  now: Date,
  statusLock: (id: string) => string | null,
): { target: AssessmentStatus | null; reason: string | null } {
  const order: AssessmentStatus[] = ['todo', 'doing', 'submitted', 'marked'];
  const from = order.indexOf(shownStatus(row, now));
  let reason: string | null = null;
  for (let i = from + direction; i >= 0 && i < order.length && Math.abs(i - from) <= 2; i += direction) {
    const r = boardMove(row, order[i], now, statusLock);
    if (r.ok) return { target: order[i], reason: null };
    reason ??= r.reason;
  }
  return { target: null, reason };
}

export const statusToast = (a: Pick<Assessment, 'unit' | 'name'>, status: AssessmentStatus) =>
  `${a.unit} ${a.name}: ${statusLabels[status]}`;

/** Badge and glance: the rows due within the next 7 days, in list order. */
export function dueThisWeek(rows: readonly DeadlineRow[], now: Date): DeadlineRow[] {
  return rowsInOrder(rows).filter((r) => dueInNext7(r, now));
}

/** The face of a row's status: a sat exam reads Done, an open row past its time Overdue. */
export function statusFace(row: DeadlineRow, now: Date): string {
  if (row.kind === 'exam' && row.open && isSat(row, now)) return 'Done';
  if (isOpen(row, now) && row.due && row.due.getTime() < now.getTime()) return 'Overdue';
  return statusLabels[shownStatus(row, now)];
}

/** A mark as shown: whole numbers without decimals, others with one; a grade text as it is. */
export const markText = (m: number | string) => (typeof m === 'number' ? numberText(m) : m);
