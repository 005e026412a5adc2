import { sessionStreamOfTitle } from '../timetable/classes';
import { editedMarksNote } from './assessmentEdits';
// Marks arithmetic shared by the marks, unit, deadline and Today pages: grade bands, what a unit
// still needs for each band, credit-weighted averages and the single next-up item. Pure: nothing
// here reads or writes storage.
import { dueText } from '../../ui/due';
import type { AssessmentStatus } from '../../ui/status';
import { daysBetween, monthNames, timeHHMM, weekdayLong } from '../terms/dates';
import { teachingWeekNear } from '../terms/terms';
import { isUnitCode } from '../data/unitCode';
import type { AssessmentKind } from './assessments';

// ---- Inputs: the fields of the study data these calculations read ----

export interface MarksAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  weight: number | null;
  /** Percent, a grade text, or null. */
  mark: number | string | null;
  status: AssessmentStatus;
  group?: string;
  kind?: AssessmentKind;
  final?: boolean;
  hurdle?: boolean;
  excluded?: boolean;
}

export interface MarksUnit {
  code: string;
  name: string;
  score: number | null;
  scoreFromEdits?: boolean;
}

export interface MarksPastResult {
  code: string;
  mark: number;
  credit: number;
  term: string;
  name: string;
}

export interface MarksClass {
  key: string;
  at: Date;
  end: Date;
  title: string;
  unit: string | null;
  where: string;
}

// ---- Grade bands ----

export type GradeBand = 'HD' | 'D' | 'CR' | 'P' | 'F';
export type PassingBand = Exclude<GradeBand, 'F'>;

export const gradeBandNames: Record<GradeBand, string> = {
  HD: 'High Distinction',
  D: 'Distinction',
  CR: 'Credit',
  P: 'Pass',
  F: 'Fail',
};

/** Band floors, lowest first. */
export const gradeBandFloors: readonly { band: PassingBand; floor: number }[] = [
  { band: 'P', floor: 50 },
  { band: 'CR', floor: 65 },
  { band: 'D', floor: 75 },
  { band: 'HD', floor: 85 },
];

export const gradeBandClasses: Record<GradeBand, string> = {
  HD: 'text-ink-1',
  D: 'text-ink-1',
  CR: 'text-ink-1',
  P: 'text-ink-1',
  F: 'text-warn',
};

export function gradeBand(mark: number): GradeBand {
  if (mark >= 85) return 'HD';
  if (mark >= 75) return 'D';
  if (mark >= 65) return 'CR';
  if (mark >= 50) return 'P';
  return 'F';
}

const bandRank: Record<GradeBand, number> = { F: 0, P: 1, CR: 2, D: 3, HD: 4 };

// ---- Common rules ----

const EPS = 1e-9;
const unitCredit = 6;

const markOf = (a: { mark: unknown }): number | null =>
  typeof a.mark === 'number' && Number.isFinite(a.mark) ? a.mark : null;

const weightOf = (a: { weight: number | null }): number =>
  typeof a.weight === 'number' && Number.isFinite(a.weight) && a.weight > 0 ? a.weight : 0;

const round1 = (n: number) => Math.round(n * 10) / 10;
const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

const examPattern = /\b(?:exam|final|midterm|midsem|mid-sem|in-semester test|insemester test)\b/i;

function isExamLike(a: MarksAssessment): boolean {
  if (a.kind) return a.kind === 'exam';
  return a.final === true || examPattern.test(`${a.group ?? ''} ${a.name}`);
}

// ---- One unit's standing ----

export function solveForAssessment<A extends MarksAssessment>(assessments: readonly A[]): A | null {
  const open = assessments.filter(
    (a) => !a.excluded && weightOf(a) > 0 && markOf(a) === null && (isExamLike(a) || a.final === true),
  );
  const dueKey = (a: A) => a.due ?? '9999';
  open.sort((x, y) => {
    const finals = Number(y.final === true) - Number(x.final === true);
    if (finals !== 0) return finals;
    const weights = weightOf(y) - weightOf(x);
    if (weights !== 0) return weights;
    const dx = dueKey(x);
    const dy = dueKey(y);
    return dx < dy ? -1 : dx > dy ? 1 : 0;
  });
  return open[0] ?? null;
}

/** The least mark an assessment must get: the student's hurdle target, else 50 for a hurdle. */
export function targetMarkOf(
  assessment: MarksAssessment,
  targets: Readonly<Record<string, number>> = {},
): number | null {
  const own = targets[assessment.id];
  if (typeof own === 'number' && Number.isFinite(own)) return clamp(own, 0, 100);
  return assessment.hurdle ? 50 : null;
}

export type NeedState = 'needed' | 'secured' | 'missed' | 'out-of-reach';
export type HurdleState = 'pending' | 'met' | 'missed';

export interface BandNeed {
  band: PassingBand;
  floor: number;
  need: number | null;
  state: NeedState;
}

export interface Hurdle<A extends MarksAssessment = MarksAssessment> {
  assessment: A;
  min: number;
  mark: number | null;
  state: HurdleState;
}

export interface UnitStanding<A extends MarksAssessment = MarksAssessment> {
  totalW: number;
  markedW: number;
  remainingW: number;
  banked: number;
  current: number | null;
  solveFor: A | null;
  solveW: number;
  otherW: number;
  expect: number;
  projected: number | null;
  needs: BandNeed[];
  hurdles: Hurdle<A>[];
  unweighted: A[];
}

export interface StandingOptions {
  expect?: number | null;
  /** The student's hurdle targets by assessment id. */
  hurdles?: Readonly<Record<string, number>>;
}

export function unitStanding<A extends MarksAssessment>(
  assessments: readonly A[],
  { expect, hurdles: targets = {} }: StandingOptions = {},
): UnitStanding<A> {
  const counted = assessments.filter((a) => !a.excluded);
  const weighted = counted.filter((a) => weightOf(a) > 0);
  const unweighted = counted.filter((a) => weightOf(a) <= 0);

  let totalW = 0;
  let bankedSum = 0;
  let markedW = 0;
  for (const a of weighted) {
    const w = weightOf(a);
    totalW += w;
    const mark = markOf(a);
    if (mark !== null) {
      bankedSum += mark * w;
      markedW += w;
    }
  }
  const current = markedW > 0 ? bankedSum / markedW : null;
  const remaining = totalW - markedW;

  const solveFor = solveForAssessment(weighted);
  const solveW = solveFor ? weightOf(solveFor) : remaining;
  const otherW = remaining - solveW;

  let assumed = expect ?? (current !== null ? Math.round(current) : 70);
  if (!Number.isFinite(assumed)) assumed = 70;
  assumed = clamp(assumed, 0, 100);

  const projected = totalW > 0 ? (bankedSum + assumed * remaining) / totalW : null;

  const hurdles: Hurdle<A>[] = [];
  for (const a of counted) {
    const min = targetMarkOf(a, targets);
    if (min === null) continue;
    const mark = markOf(a);
    hurdles.push({
      assessment: a,
      min,
      mark,
      state: mark === null ? 'pending' : mark >= min ? 'met' : 'missed',
    });
  }
  const hurdleFloor = solveFor ? targetMarkOf(solveFor, targets) : null;

  const needs: BandNeed[] = gradeBandFloors.map(({ band, floor }) => {
    if (totalW <= 0) return { band, floor, need: null, state: 'out-of-reach' };
    if (solveW <= 0) {
      return { band, floor, need: null, state: (current ?? 0) >= floor - EPS ? 'secured' : 'missed' };
    }
    let required = (floor * totalW - bankedSum - assumed * otherW) / solveW;
    if (hurdleFloor !== null && hurdleFloor > required) required = hurdleFloor;
    if (required > 100 + EPS) return { band, floor, need: null, state: 'out-of-reach' };
    if (required <= EPS) return { band, floor, need: null, state: 'secured' };
    return { band, floor, need: Math.min(100, Math.ceil(required - EPS)), state: 'needed' };
  });

  return {
    totalW: round1(totalW),
    markedW: round1(markedW),
    remainingW: round1(remaining),
    banked: round1(bankedSum / 100),
    current,
    solveFor,
    solveW: round1(solveW),
    otherW: round1(otherW),
    expect: assumed,
    projected,
    needs,
    hurdles,
    unweighted,
  };
}

/** The band worth aiming for: the first still needed at or above the projected band. */
export function nextBandNeeds(standing: UnitStanding): BandNeed | null {
  const needed = standing.needs.filter((n) => n.state === 'needed');
  const aim = standing.projected === null ? bandRank.P : bandRank[gradeBand(standing.projected)];
  return needed.find((n) => bandRank[n.band] >= aim) ?? needed[0] ?? null;
}

export function assessmentPhrase(name: string): string {
  return /^final\s+exam(?:ination)?$/i.test(name.trim()) ? 'the final exam' : name;
}

export function bandNeedText(standing: UnitStanding, need: BandNeed): string | null {
  if (standing.totalW <= 0) return null;
  const band = gradeBandNames[need.band];
  const phrase = standing.solveFor ? assessmentPhrase(standing.solveFor.name) : null;
  const where = phrase !== null ? `on ${phrase}` : 'across what is left';
  switch (need.state) {
    case 'needed':
      return `You need ${need.need} ${where} for a ${band}.`;
    case 'secured':
      return standing.solveW > 0
        ? `A ${band} is secured, whatever happens on ${phrase ?? 'what is left'}.`
        : `A ${band} is secured.`;
    case 'out-of-reach':
      return `A ${band} is out of reach: it would take more than 100 ${where}.`;
    case 'missed':
      return `Everything is marked, and the unit finished below a ${band}.`;
  }
}

// ---- Weighted averages ----

export interface AverageRecord {
  value: number;
  /** Entries given, skipped ones included. */
  units: number;
  /** Credit counted. */
  credit: number;
}

export interface CreditedMark {
  mark: number;
  credit: number;
}

export function weightedAverage(entries: readonly CreditedMark[]): AverageRecord | null {
  let sum = 0;
  let credit = 0;
  for (const { mark, credit: c } of entries) {
    if (!Number.isFinite(mark) || !Number.isFinite(c) || c <= 0) continue;
    sum += mark * c;
    credit += c;
  }
  return credit > 0 ? { value: sum / credit, units: entries.length, credit } : null;
}

/** Current units as averaged entries: each counts 6 credit points. */
function currentEntries(units: readonly MarksUnit[]): CreditedMark[] {
  return units
    .filter(
      (u): u is MarksUnit & { score: number } => typeof u.score === 'number' && Number.isFinite(u.score),
    )
    .map((u) => ({ mark: u.score, credit: unitCredit }));
}

export interface UnitFigure {
  value: number;
  label: string;
}

const figureWeightText = (w: number) => (Number.isInteger(w) ? String(w) : w.toFixed(1));

/**
 * How a unit is going, the one figure every page shows for it: the average of the marked work
 * (the same arithmetic as the unit's planner), or the platform's total while nothing is marked.
 */
export function unitFigure(unit: MarksUnit, assessments: readonly MarksAssessment[]): UnitFigure | null {
  let banked = 0;
  let markedW = 0;
  for (const a of assessments) {
    if (a.unit !== unit.code || a.excluded) continue;
    const w = weightOf(a);
    const mark = markOf(a);
    if (w === 0 || mark === null) continue;
    banked += mark * w;
    markedW += w;
  }
  if (markedW > 0)
    return { value: banked / markedW, label: `Average on the ${figureWeightText(round1(markedW))}% marked` };
  return typeof unit.score === 'number' && Number.isFinite(unit.score)
    ? { value: unit.score, label: 'Canvas total' }
    : null;
}

/** The units with each one's figure as its score, for the averages across units. */
export function unitsByFigure<U extends MarksUnit>(
  units: readonly U[],
  assessments: readonly MarksAssessment[],
): U[] {
  return units.map((u) => ({ ...u, score: unitFigure(u, assessments)?.value ?? null }));
}

export function semesterAverage(units: readonly MarksUnit[]): AverageRecord | null {
  return weightedAverage(currentEntries(units));
}

export function pastAverage(past: readonly CreditedMark[]): AverageRecord | null {
  return weightedAverage(past);
}

export function degreeWam(
  past: readonly CreditedMark[],
  current: readonly CreditedMark[],
): AverageRecord | null {
  return weightedAverage([...past, ...current]);
}

export function wamByTerm<P extends MarksPastResult>(
  past: readonly P[],
): { term: string; units: P[]; wam: AverageRecord | null }[] {
  const groups = new Map<string, P[]>();
  for (const result of past) {
    const group = groups.get(result.term);
    if (group) group.push(result);
    else groups.set(result.term, [result]);
  }
  return [...groups].map(([term, units]) => ({ term, units, wam: weightedAverage(units) }));
}

// ---- Across units ----

export interface UnitMarkStanding {
  code: string;
  name: string;
  score: number | null;
  /** Percentage points of the unit already banked. */
  banked: number;
  markedW: number;
  remainingW: number;
}

export function unitsStanding(
  units: readonly MarksUnit[],
  assessments: readonly MarksAssessment[],
): UnitMarkStanding[] {
  return units.map((unit) => {
    let banked = 0;
    let markedW = 0;
    for (const a of assessments) {
      if (a.unit !== unit.code || a.excluded) continue;
      const w = weightOf(a);
      const mark = markOf(a);
      if (w === 0 || mark === null) continue;
      banked += (mark * w) / 100;
      markedW += w;
    }
    return {
      code: unit.code,
      name: unit.name,
      score: unit.score,
      banked,
      markedW,
      remainingW: Math.max(0, 100 - markedW),
    };
  });
}

export function defaultTargetMark(unit: { score: number | null }): number {
  return typeof unit.score === 'number' && Number.isFinite(unit.score) ? Math.round(unit.score) : 75;
}

export interface ProjectedAverage {
  per: { code: string; target: number; mark: number }[];
  average: number;
  banked: number;
  remaining: number;
}

export function projectedAverage(
  standings: readonly UnitMarkStanding[],
  targets: Readonly<Record<string, number>> = {},
): ProjectedAverage | null {
  if (standings.length === 0) return null;
  const per = standings.map((s) => {
    const own = targets[s.code];
    const target = typeof own === 'number' && Number.isFinite(own) ? own : defaultTargetMark(s);
    return { code: s.code, target, mark: s.banked + (target * s.remainingW) / 100 };
  });
  return {
    per,
    average: per.reduce((sum, p) => sum + p.mark, 0) / per.length,
    banked: standings.reduce((sum, s) => sum + s.banked, 0),
    remaining: standings.reduce((sum, s) => sum + s.remainingW, 0) / 100,
  };
}

/** The mark needed on everything left to reach a target average; above 100 means out of reach. */
export function neededForAverage(target: number, standings: readonly UnitMarkStanding[]): number | null {
  const projection = projectedAverage(standings);
  if (projection === null || projection.remaining <= 0) return null;
  return (target * standings.length - projection.banked) / projection.remaining;
}

// ---- Due items and next-up ----

export interface DueItem<A extends MarksAssessment = MarksAssessment> {
  assessment: A;
  at: Date;
  overdue: boolean;
}

function dueDate(due: string | null): Date | null {
  if (!due) return null;
  const at = new Date(due);
  return Number.isNaN(at.getTime()) ? null : at;
}

export function dueItems<A extends MarksAssessment>(now: Date, assessments: readonly A[]): DueItem<A>[] {
  const items: DueItem<A>[] = [];
  for (const assessment of assessments) {
    if (assessment.status !== 'todo' && assessment.status !== 'doing') continue;
    const at = dueDate(assessment.due);
    if (at) items.push({ assessment, at, overdue: at.getTime() < now.getTime() });
  }
  return items.sort(
    (x, y) =>
      Number(y.overdue) - Number(x.overdue) ||
      x.at.getTime() - y.at.getTime() ||
      weightOf(y.assessment) - weightOf(x.assessment),
  );
}

export function dueWithinWeek<A extends MarksAssessment>(now: Date, assessments: readonly A[]): DueItem<A>[] {
  return dueItems(now, assessments).filter((item) =>
    item.overdue ? daysBetween(item.at, now) <= 7 : daysBetween(now, item.at) <= 7,
  );
}

export type NextUpItem =
  | { kind: 'class'; key: string; at: Date; end: Date; title: string; unit: string | null; where: string }
  | {
      kind: 'assessment';
      id: string;
      at: Date;
      title: string;
      unit: string;
      weight: number | null;
      overdue: boolean;
    };

const MINUTE = 60_000;
const nextUpWindow = 90 * MINUTE;

export function nextUpItem(
  now: Date,
  classes: readonly MarksClass[],
  assessments: readonly MarksAssessment[],
): NextUpItem | null {
  let soonest: MarksClass | null = null;
  for (const c of classes) {
    const ahead = c.at.getTime() - now.getTime();
    if (ahead < 0 || ahead > nextUpWindow) continue;
    if (!soonest || c.at.getTime() < soonest.at.getTime()) soonest = c;
  }
  if (soonest) {
    const { key, at, end, title, unit, where } = soonest;
    return { kind: 'class', key, at, end, title, unit, where };
  }
  const first = dueItems(now, assessments)[0];
  if (!first) return null;
  const { assessment: a } = first;
  return {
    kind: 'assessment',
    id: a.id,
    at: first.at,
    title: a.name,
    unit: a.unit,
    weight: a.weight,
    overdue: first.overdue,
  };
}

function streamOfTitle(title: string): 'lecture' | 'tutorial' {
  return sessionStreamOfTitle(title) ?? 'lecture';
}

export function nextUpLink(item: NextUpItem): { to: string; label: string } {
  if (item.kind === 'assessment') {
    return { to: `/deadlines?id=${encodeURIComponent(item.id)}`, label: 'Open deadline' };
  }
  const unit = item.unit?.trim() ?? '';
  if (!isUnitCode(unit)) return { to: '/calendar', label: 'Open calendar' };
  const code = unit.toUpperCase();
  const week = teachingWeekNear(item.at);
  if (week === null || week < 1 || week > 13) return { to: `/units/${code}`, label: `Open ${code}` };
  return {
    to: `/units/${code}/weeks/${week}?stream=${streamOfTitle(item.title)}`,
    label: `Open Week ${week}`,
  };
}

export interface NextUpLead {
  lead: string;
  due: string | null;
  urgent: boolean;
}

const HOUR = 60 * MINUTE;

export function nextUpLead(now: Date, item: NextUpItem | null, emptyHere = false): NextUpLead {
  if (!item) {
    return {
      lead: emptyHere ? 'Nothing here yet' : 'Nothing due and no class soon',
      due: null,
      urgent: false,
    };
  }
  const ahead = item.at.getTime() - now.getTime();
  if (item.kind === 'class') {
    let due: string;
    if (ahead < MINUTE) due = 'is starting now';
    else if (ahead < HOUR) {
      const minutes = Math.floor(ahead / MINUTE);
      due = `in ${minutes === 1 ? '1 minute' : `${minutes} minutes`}`;
    } else due = `at ${timeHHMM(item.at)}`;
    return { lead: item.title, due, urgent: false };
  }
  const urgent = item.overdue || ahead <= 48 * HOUR;
  if (urgent) {
    return { lead: item.title, due: `${item.overdue ? 'is' : 'due'} ${dueText(item.at, now)}`, urgent };
  }
  const due =
    daysBetween(now, item.at) < 7
      ? `due ${weekdayLong[item.at.getDay()]}`
      : `due ${item.at.getDate()} ${monthNames[item.at.getMonth()]}`;
  return { lead: item.title, due, urgent };
}

// ---- Summaries and Today ----

export interface MarksSummary {
  average: number | null;
  degree: number | null;
  edited?: string;
}

export function marksSummary(units: readonly MarksUnit[], past: readonly CreditedMark[]): MarksSummary {
  const summary: MarksSummary = {
    average: semesterAverage(units)?.value ?? null,
    degree: past.length > 0 ? (degreeWam(past, currentEntries(units))?.value ?? null) : null,
  };
  const edited = editedMarksNote(units);
  if (edited !== null) summary.edited = edited;
  return summary;
}

export function greeting(name: string | null | undefined): string {
  const first = (name ?? '').trim().split(/\s+/)[0];
  return first ? `Hi, ${first}` : 'Hi';
}

export interface Starter {
  label: string;
  text: string;
}

export function todayStarters({
  dueThisWeek,
  week,
  changed,
}: {
  dueThisWeek: boolean;
  week: number | null;
  changed: boolean;
}): Starter[] {
  const starters: Starter[] = [
    dueThisWeek
      ? {
          label: "What's due this week",
          text: "What's due this week, what is each worth, and which should I start first?",
        }
      : { label: "What's due next", text: "What's due next across my units, and what is each worth?" },
  ];
  if (week !== null) {
    starters.push({
      label: `Summarise week ${week}`,
      text: `Summarise week ${week} of each of my units in five points each`,
    });
  }
  starters.push({
    label: 'Plan my study',
    text: 'Plan my study for the rest of this week around my classes and deadlines',
  });
  if (changed) {
    starters.push({
      label: 'What did I miss',
      text: 'What did I miss? Go through my recent Canvas announcements and anything that moved.',
    });
  }
  return starters;
}

/** Card widths in a 12-column grid; a card alone in its row takes the whole row. */
export function packCardSpans(widths: readonly number[]): number[] {
  const out = [...widths];
  let rowStart = 0;
  let used = 0;
  const close = (end: number) => {
    if (end - rowStart === 1) out[rowStart] = 12;
    rowStart = end;
    used = 0;
  };
  widths.forEach((w, i) => {
    if (i > rowStart && used + w > 12) close(i);
    used += w;
    if (used >= 12) close(i + 1);
  });
  if (rowStart < widths.length) close(widths.length);
  return out;
}
