// The texts of the what-if planner across this semester's units.
import { numberText } from '../study/assessments/assessmentEdits';
import { plural } from '../lib/text';
import {
  gradeBand,
  gradeBandNames,
  neededForAverage,
  projectedAverage,
  type UnitMarkStanding,
} from '../study/assessments/marks';

const oneDecimal = (n: number) => numberText(Math.round(n * 10) / 10);

/** "<w>% marked, <banked> banked, <r>% to go", or "nothing marked yet". */
export function unitProgressText(s: UnitMarkStanding): string {
  if (s.markedW <= 0) return 'nothing marked yet';
  return `${oneDecimal(s.markedW)}% marked, ${oneDecimal(s.banked)} banked, ${oneDecimal(s.remainingW)}% to go`;
}

/** The typed target average clamped to 0 to 100; anything that is not a number gives 75. */
export function targetAverageOf(text: string): number {
  const n = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(n)) return 75;
  return Math.min(100, Math.max(0, n));
}

export function projectedText(
  standings: readonly UnitMarkStanding[],
  targets: Readonly<Record<string, number>>,
): { value: string; line: string } | null {
  const p = projectedAverage(standings, targets);
  if (!p) return null;
  return {
    value: p.average.toFixed(1),
    line: `Across these ${plural(standings.length, 'unit')}, ${gradeBandNames[gradeBand(p.average)]}`,
  };
}

export function neededText(target: number, standings: readonly UnitMarkStanding[]): string {
  const needed = neededForAverage(target, standings);
  const t = numberText(target);
  if (needed === null) return 'Everything is marked, so there is nothing left to change the average.';
  if (needed > 100)
    return `A ${t} average is out of reach on the work that is left. It would need more than 100.`;
  return `To reach a ${t} average you need ${Math.max(0, needed).toFixed(1)} on the work that is not marked yet.`;
}
