import { useMemo, type ReactNode } from 'react';
import { ListChecks } from 'lucide-react';
import { lazyPage, type FeatureDescriptor, type Glance } from '../shell/features';
import { paths } from '../shell/paths';
import { useZazOptional } from '../study/data/ZazProvider';
import { AddDeadlineDialog } from './AddDeadlineDialog';
import { CrossListQuestions } from './CrossListQuestions';
import { useDeadlineRows } from './deadlineRowsHook';
import { dueThisWeek } from './rows';

const DeadlinesPage = lazyPage(() => import('./DeadlinesPage').then((m) => m.DeadlinesPage));

const noData = { assessments: [], units: [] };

const noRows: never[] = [];

function useDueThisWeek() {
  const data = useZazOptional();
  const rows = useDeadlineRows(data ?? noData);
  const today = data?.today;
  return useMemo(() => (today ? dueThisWeek(rows, today) : noRows), [rows, today]);
}

export const deadlinesFeature: FeatureDescriptor = {
  id: 'deadlines',
  label: 'Deadlines',
  icon: ListChecks,
  group: 'plan',
  order: 3,
  path: paths.deadlines(),
  routes: [{ path: '/deadlines', element: (<DeadlinesPage />) as ReactNode }],
  // Today places the add dialog and the cross-listing questions.
  slots: { AddDeadlineDialog, CrossListQuestions },
  useBadge() {
    const n = useDueThisWeek().length;
    return n > 0 ? n : null;
  },
  useGlance(): readonly Glance[] {
    const due = useDueThisWeek();
    return [
      {
        order: 1,
        label: 'Due this week',
        value: due.length,
        sub: due.length > 0 ? `Next: ${due[0].assessment.name}` : 'Nothing due',
        to: paths.deadlines(),
      },
    ];
  },
};
