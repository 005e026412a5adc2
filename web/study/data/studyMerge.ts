// The lists the pages show, merged from the last sync, the student's edits and own items.

import { unitColourMap, type AssessmentStatus, type UnitColour } from '../../ui';
import {
  applyOverride,
  isNotMine,
  manualAssessment,
  platformAssessment,
  unitAverageSoFar,
  type Assessment,
  type AssessmentOverride,
  type ManualRecord,
  type NotMine,
  type PastResult,
} from '../assessments/assessments';
import type { CanvasAssessment, SnapshotUnit } from '../../platform/canvasSync';

export interface Unit {
  code: string;
  name: string;
  score: number | null;
  courseId?: string;
  campus: string;
  captured: number;
  cards: number;
  canvasScore?: number | null;
  scoreFromEdits?: true;
}

/** A unit as the platform's snapshot gives it, before anything is captured or carded. */
export function platformUnit(u: SnapshotUnit): Unit {
  return { code: u.code, name: u.name, score: u.score, courseId: u.id, campus: '', captured: 0, cards: 0 };
}

export interface MergeInput {
  units: readonly Unit[];
  platform: readonly CanvasAssessment[];
  manual: readonly ManualRecord[];
  overrides: Readonly<Record<string, AssessmentOverride>>;
  statuses: Readonly<Record<string, AssessmentStatus>>;
  notMine: NotMine;
  past: readonly PastResult[];
  /** Unit codes the timetable names; a class of a unit the platform does not list still has a colour. */
  classUnits?: readonly string[];
}

export interface Merged {
  units: Unit[];
  assessments: Assessment[];
  notForMe: Assessment[];
  unitTone: Record<string, UnitColour>;
}

const scoreFields = ['weight', 'mark', 'excluded'] as const;

export function mergeStudyData(input: MergeInput): Merged {
  const all = [...input.platform.map(platformAssessment), ...input.manual.map(manualAssessment)].map((a) => {
    const merged = applyOverride(a, input.overrides[a.id]);
    const stored = input.statuses[a.id];
    return merged.status === 'todo' && stored ? { ...merged, status: stored } : merged;
  });
  const assessments: Assessment[] = [];
  const notForMe: Assessment[] = [];
  for (const a of all) (isNotMine(a, input.notMine) ? notForMe : assessments).push(a);

  const known = new Set(input.units.map((u) => u.code));
  const manualOnly = [...new Set(input.manual.map((m) => m.unit).filter((c) => c && !known.has(c)))].sort();
  const units: Unit[] = [
    ...input.units.map((u) => ({ ...u })),
    ...manualOnly.map((code) => ({ code, name: code, score: null, campus: '', captured: 0, cards: 0 })),
  ];
  const fromEdits = new Set(
    assessments.filter((a) => scoreFields.some((f) => a.edited?.[f])).map((a) => a.unit),
  );
  for (const unit of units) {
    if (!fromEdits.has(unit.code)) continue;
    unit.canvasScore = unit.score;
    unit.scoreFromEdits = true;
    unit.score = unitAverageSoFar(assessments, unit.code);
  }
  const tones = unitColourMap(
    units.map((u) => u.code),
    input.past.map((p) => p.code),
    input.classUnits,
  );
  return { units, assessments, notForMe, unitTone: Object.fromEntries(tones) };
}
