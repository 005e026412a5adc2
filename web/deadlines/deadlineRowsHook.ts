import { useMemo } from 'react';
import { useSlot } from '../shell/registry';
import { buildRows, type DeadlineRow } from '../study/assessments/deadlineRows';
import type { ZazValue } from '../study/data/ZazProvider';

/** The rows of the study data, exam sittings included. */
export function useDeadlineRows(data: Pick<ZazValue, 'assessments' | 'units'>): DeadlineRow[] {
  const examSitting = useSlot('examSitting');
  return useMemo(
    () =>
      buildRows(
        data.assessments,
        data.units.map((u) => u.code),
        (unit: string) => examSitting?.(unit) ?? null,
      ),
    [data.assessments, data.units, examSitting],
  );
}
