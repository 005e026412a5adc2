// What the exam plan card shows: which exams are ticked, the plan they make, what is skipped and
// whether the calendar already holds exactly that.
import type { TimetableEvent } from '../study/timetable/ics';
import type { PlanEntry, ScheduledExam } from '../shell/contracts/exams';
import { isoDate } from '../study/terms/dates';
import { buildExamPlan, type PlanBlock } from './examPlan';
import { examSummary, type ExamScheduleEntry } from './examSchedule';

export interface PlanChoices {
  /** Unsaved ticks per assessment id. */
  ticks: Readonly<Record<string, boolean>>;
  /** Unsaved choices per block id: true skips it. */
  skips: Readonly<Record<string, boolean>>;
}

export interface PlanView {
  planned: ReadonlySet<string>;
  ticked: (id: string) => boolean;
  inScope: string[];
  skipped: (id: string) => boolean;
  shown: PlanBlock[];
  kept: PlanBlock[];
  inSync: boolean;
}

type Comparable = Pick<PlanBlock, 'id' | 'date' | 'start' | 'end' | 'title'>;

const byDateStartId = (a: Comparable, b: Comparable) =>
  a.date.localeCompare(b.date) || a.start.localeCompare(b.start) || a.id.localeCompare(b.id);
const byDateStartUnit = (a: PlanBlock, b: PlanBlock) =>
  a.date.localeCompare(b.date) || a.start.localeCompare(b.start) || a.unit.localeCompare(b.unit);

function samePlan(a: readonly Comparable[], b: readonly Comparable[]): boolean {
  if (a.length !== b.length) return false;
  const x = [...a].sort(byDateStartId);
  const y = [...b].sort(byDateStartId);
  return x.every(
    (p, i) =>
      p.id === y[i].id &&
      p.date === y[i].date &&
      p.start === y[i].start &&
      p.end === y[i].end &&
      p.title === y[i].title,
  );
}

export const asScheduleEntry = (e: ScheduledExam): ExamScheduleEntry => ({
  ...e,
  assessment: { status: 'todo', ...e.assessment },
  venue: e.venue ?? '',
  seat: e.seat ?? '',
  conditions: e.conditions ?? '',
  viaUnit: e.viaUnit ?? false,
});

const isPlanOf = (entry: PlanEntry, id?: string) =>
  entry.block.source === 'exam' && (id === undefined || entry.block.assessmentId === id);

export function examPlanView(input: {
  exams: readonly ScheduledExam[];
  entries: readonly PlanEntry[];
  events: readonly TimetableEvent[];
  now: Date;
  choices: PlanChoices;
  storedSkipped: ReadonlySet<string>;
}): PlanView {
  const { exams, entries, events, now, choices, storedSkipped } = input;
  const today = isoDate(now);
  const planned = new Set(
    exams.map((e) => e.assessment.id).filter((id) => entries.some((x) => isPlanOf(x, id))),
  );
  const ticked = (id: string) => choices.ticks[id] ?? planned.has(id);
  const inScope = exams.map((e) => e.assessment.id).filter((id) => id in choices.ticks || planned.has(id));
  const skipped = (id: string) => choices.skips[id] ?? storedSkipped.has(id);
  const future = (id: string) =>
    entries.filter((x) => isPlanOf(x, id) && x.block.date > today).map((x) => x.block);

  const unchanged: PlanBlock[] = [];
  const unchangedIds = new Set<string>();
  for (const e of exams) {
    const id = e.assessment.id;
    if (!ticked(id) || !planned.has(id)) continue;
    const summary = examSummary(asScheduleEntry(e));
    if (!summary) continue;
    const alone = buildExamPlan({
      now,
      exams: [summary],
      events,
      kept: entries.filter((x) => !isPlanOf(x, id)),
    });
    if (
      samePlan(
        future(id),
        alone.filter((b) => !storedSkipped.has(b.id)),
      )
    ) {
      unchanged.push(...alone);
      unchangedIds.add(id);
    }
  }

  const scope = new Set(inScope);
  const kept = [
    ...entries.filter((x) => !(isPlanOf(x) && x.block.assessmentId && scope.has(x.block.assessmentId))),
    ...unchanged.map((block) => ({ unit: block.unit, block })),
  ];
  const others = exams
    .filter((e) => ticked(e.assessment.id) && !unchangedIds.has(e.assessment.id))
    .map((e) => examSummary(asScheduleEntry(e)))
    .filter((s) => s !== null);
  const fresh = buildExamPlan({ now, exams: others, events, kept });

  const shown = [...unchanged, ...fresh].sort(byDateStartUnit);
  const keptPlan = shown.filter((b) => !skipped(b.id));
  const storedTicked = exams.filter((e) => ticked(e.assessment.id)).flatMap((e) => future(e.assessment.id));
  const inSync =
    samePlan(storedTicked, keptPlan) &&
    exams.every((e) => ticked(e.assessment.id) === planned.has(e.assessment.id));
  return { planned, ticked, inScope, skipped, shown, kept: keptPlan, inSync };
}
