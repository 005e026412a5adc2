import { useMemo } from 'react';
import { remember } from '../lib/memo';
import { useSlot } from '../shell/registry';
import { buildRows, type DeadlineRow } from '../study/assessments/deadlineRows';
import type { ExamSitting } from '../shell/contracts/exams';
import type { ZazValue } from '../study/data/ZazProvider';

// One list for every reader (the badge, the glance, the page) while the data and the sittings
// are the same, so a first visit to the page finds the rows the badge already built.
const built = remember<DeadlineRow[]>();

/** The rows of the study data, exam sittings included. */
export function useDeadlineRows(data: Pick<ZazValue, 'assessments' | 'units'>): DeadlineRow[] {
  const examSitting = useSlot('examSitting');
  // The sittings are read from storage when a reader mounts or the units change.
  const sittings = useMemo(
    () => data.units.map((u): [string, ExamSitting | null] => [u.code, examSitting?.(u.code) ?? null]),
    [data.units, examSitting],
  );
  const sittingsKey = useMemo(() => JSON.stringify(sittings), [sittings]);
  return built([data.assessments, sittingsKey], () =>
    buildRows(
      data.assessments,
      sittings.map(([code]) => code),
      (unit) => sittings.find(([code]) => code === unit)?.[1] ?? null,
    ),
  );
}
