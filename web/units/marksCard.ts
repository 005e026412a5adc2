// The figures of the marks card on the units page.
import {
  degreeWam,
  gradeBand,
  gradeBandFloors,
  gradeBandNames,
  pastAverage,
  semesterAverage,
  type MarksUnit,
} from '../study/assessments/marks';
import type { PastResult } from '../study/assessments/assessments';

const unitCredit = 6;

export const pastCredited = (past: readonly PastResult[]) =>
  past.flatMap((p) =>
    typeof p.mark === 'number' && typeof p.credit === 'number' ? [{ mark: p.mark, credit: p.credit }] : [],
  );

export interface MarksCardFigures {
  semester: { value: string; sub: string };
  degree: { value: string; sub: string };
  finished: { value: string; sub: string };
  shown: boolean;
}

/** "Credit · 1.6 below Distinction" for 73.4. */
export function bandLine(average: number): string {
  const band = gradeBand(average);
  const next = gradeBandFloors.find((f) => f.floor > average);
  const name = gradeBandNames[band];
  return next ? `${name} · ${(next.floor - average).toFixed(1)} below ${gradeBandNames[next.band]}` : name;
}

export function marksCardFigures(units: readonly MarksUnit[], past: readonly PastResult[]): MarksCardFigures {
  const semester = semesterAverage(units);
  const credited = pastCredited(past);
  const current = units.flatMap((u) =>
    typeof u.score === 'number' ? [{ mark: u.score, credit: unitCredit }] : [],
  );
  const degree = credited.length > 0 ? degreeWam(credited, current) : null;
  const finished = pastAverage(credited);
  return {
    semester: semester
      ? { value: semester.value.toFixed(1), sub: bandLine(semester.value) }
      : { value: 'n/a', sub: 'No marks released yet' },
    degree: degree
      ? { value: degree.value.toFixed(1), sub: `${degree.credit} credit points counted` }
      : { value: 'n/a', sub: 'Import your past results' },
    finished: {
      value: String(past.length),
      sub: finished ? `${finished.value.toFixed(1)} across them` : 'Nothing recorded yet',
    },
    shown: semester !== null || degree !== null,
  };
}
