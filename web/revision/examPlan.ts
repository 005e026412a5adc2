// The exam plan: spaced revision steps before each exam (the weeks in order, then mixed practice,
// then a practice paper the day before), each placed as a study block in free time.
import type { TimetableEvent } from '../study/timetable/ics';
import { addDays, daysBetween, isoDate, startOfDay } from '../study/terms/dates';
import type { ExamSummary } from './examSchedule';
import {
  busyIntervalsOfDay,
  clockMinutes,
  freeIntervals,
  minutesToClock,
  roundUpQuarter,
  type KeptBlock,
} from './studyBlocks';

export interface PlanBlock {
  id: string;
  unit: string;
  assessmentId: string;
  source: 'exam';
  date: string;
  start: string;
  end: string;
  title: string;
  why: string;
  week: number | null;
  kind: 'review' | 'practice';
}

export const examPlanDefaults = {
  earliest: '09:00',
  latest: '21:00',
  minutes: 90,
  paperMinutes: 120,
  perDay: 2,
  breakMinutes: 30,
};
export type ExamPlanPrefs = typeof examPlanDefaults;

const spacing = [1, 2, 3, 5, 7, 10, 14, 19, 25, 32, 40];
const preferredStarts = ['16:00', '10:00', '13:00', '19:00'];
const allWeeks = Array.from({ length: 13 }, (_, i) => i + 1);

export const stepsForWeight = (weight: number | null) => {
  const w = weight ?? 25;
  return w >= 40 ? 10 : w >= 25 ? 8 : 6;
};

export function weeksText(weeks: readonly number[]): string {
  if (weeks.length === 0) return 'the unit';
  if (weeks.length === 1) return `week ${weeks[0]}`;
  if (weeks.every((w, i) => i === 0 || w === weeks[i - 1] + 1))
    return `weeks ${weeks[0]} to ${weeks[weeks.length - 1]}`;
  return `weeks ${weeks.slice(0, -1).join(', ')} and ${weeks[weeks.length - 1]}`;
}

/** Consecutive runs in order, the earlier runs the longer ones, empty runs dropped. */
function cut<T>(items: readonly T[], runs: number): T[][] {
  const out: T[][] = [];
  let at = 0;
  for (let left = runs; left > 0; left--) {
    const take = Math.ceil((items.length - at) / left);
    if (take > 0) out.push(items.slice(at, at + take));
    at += take;
  }
  return out;
}

export interface PlanStep {
  title: string;
  kind: 'review' | 'practice';
  weeks: number[];
}

const paper: PlanStep = { title: 'Practice paper under time', kind: 'practice', weeks: [] };

export function planSteps(n: number, weeks: readonly number[]): PlanStep[] {
  if (n <= 0) return [];
  if (n === 1) return [paper];
  const r = n - 1;
  const reviews = Math.max(1, Math.min(weeks.length || 1, Math.ceil(r * 0.6)));
  const steps: PlanStep[] = cut(weeks, reviews).map((run) => ({
    title: `Revise ${weeksText(run)}`,
    kind: 'review',
    weeks: run,
  }));
  while (steps.length < reviews) steps.push({ title: 'Revise the unit', kind: 'review', weeks: [] });
  const thirds = weeks.length > 3 ? cut(weeks, 3) : null;
  for (let k = 0; k < r - reviews; k++) {
    const mixed = thirds
      ? thirds.map((run, j) => run[(2 * k + j) % run.length]).sort((a, b) => a - b)
      : [...weeks];
    steps.push({ title: `Mixed practice, ${weeksText(mixed)}`, kind: 'practice', weeks: mixed });
  }
  steps.push(paper);
  return steps;
}

/** The start of a block of `length` minutes on the day, around the busy time, or null. */
function startOn(
  day: Date,
  length: number,
  events: readonly TimetableEvent[],
  blocks: readonly KeptBlock[],
  p: ExamPlanPrefs,
): number | null {
  const busy = busyIntervalsOfDay(day, events, blocks, p.breakMinutes);
  const free = freeIntervals(busy, clockMinutes(p.earliest), clockMinutes(p.latest));
  for (const t of preferredStarts.map(clockMinutes))
    if (free.some(([s, e]) => s <= t && t + length <= e)) return t;
  for (const [s, e] of free) if (roundUpQuarter(s) + length <= e) return roundUpQuarter(s);
  return null;
}

const byDateStartUnit = (a: PlanBlock, b: PlanBlock) =>
  a.date.localeCompare(b.date) || a.start.localeCompare(b.start) || a.unit.localeCompare(b.unit);

export function buildExamPlan(input: {
  now: Date;
  exams: readonly ExamSummary[];
  events: readonly TimetableEvent[];
  kept: readonly KeptBlock[];
  prefs?: Partial<ExamPlanPrefs>;
}): PlanBlock[] {
  const p = { ...examPlanDefaults, ...input.prefs };
  const tomorrow = addDays(startOfDay(input.now), 1);
  const perDate = new Map<string, number>();
  for (const { block } of input.kept)
    if (block.source === 'exam') perDate.set(block.date, (perDate.get(block.date) ?? 0) + 1);

  const exams = input.exams
    .map((e) => ({ e, at: Date.parse(e.at) }))
    .filter(({ at }) => !Number.isNaN(at) && at > input.now.getTime())
    .sort((x, y) => x.at - y.at || x.e.unit.localeCompare(y.e.unit) || x.e.id.localeCompare(y.e.id));

  const busy: KeptBlock[] = [...input.kept];
  const placed: PlanBlock[] = [];
  for (const { e, at } of exams) {
    const examDay = startOfDay(new Date(at));
    const weeks = e.weeks.length ? [...e.weeks].sort((a, b) => a - b) : allWeeks;
    const wanted = stepsForWeight(e.weight);
    const days: Date[] = [];
    for (const d of spacing) {
      if (days.length >= wanted) break;
      const day = addDays(examDay, -d);
      if (day >= tomorrow && day < examDay) days.push(day);
    }
    days.reverse();
    const steps = planSteps(days.length, weeks);
    let earliestAllowed = tomorrow;
    steps.forEach((step, i) => {
      const length = i === steps.length - 1 ? p.paperMinutes : p.minutes;
      for (let back = 0; back <= 3; back++) {
        const day = addDays(days[i], -back);
        if (day < earliestAllowed) break;
        const date = isoDate(day);
        if ((perDate.get(date) ?? 0) >= p.perDay) continue;
        const start = startOn(day, length, input.events, busy, p);
        if (start === null) continue;
        const d = daysBetween(day, examDay);
        const what = `${e.unit} ${e.name}`;
        const block: PlanBlock = {
          id: `exam:${e.id}:${date}`,
          unit: e.unit,
          assessmentId: e.id,
          source: 'exam',
          date,
          start: minutesToClock(start),
          end: minutesToClock(start + length),
          title: step.title,
          why: `${d === 1 ? `The day before ${what}` : `${d} days before ${what}`}${e.dated ? '' : ', planned to the start of exams'}`,
          week: step.weeks.length === 1 ? step.weeks[0] : null,
          kind: step.kind,
        };
        placed.push(block);
        busy.push({ unit: e.unit, block });
        perDate.set(date, (perDate.get(date) ?? 0) + 1);
        earliestAllowed = addDays(day, 1);
        break;
      }
    });
  }
  return placed.sort(byDateStartUnit);
}

export const planMinutes = (blocks: readonly Pick<PlanBlock, 'start' | 'end'>[]) =>
  blocks.reduce((sum, b) => sum + clockMinutes(b.end) - clockMinutes(b.start), 0);

export function hoursText(minutes: number): string {
  const h = Math.round((minutes / 60) * 10) / 10;
  return `${h} ${h === 1 ? 'hour' : 'hours'}`;
}

export function examPlanMarkdown(
  title: string,
  blocks: readonly Pick<PlanBlock, 'date' | 'start' | 'end' | 'unit' | 'title' | 'why'>[],
): string {
  const lines = [`# ${title}`, ''];
  for (const b of blocks)
    lines.push(
      `- ${b.date} ${b.start} to ${b.end}: ${[b.unit, b.title].filter(Boolean).join(' ')}. ${b.why}.`,
    );
  lines.push('');
  return lines.join('\n');
}
