// Marks has no page of its own (its address leads to Units); the area lends only its glance.
import { gradeBand, gradeBandNames, type MarksSummary } from '../study/assessments/marks';
import { useMarksSummary } from '../study/assessments/useMarksSummary';
import { useZaz } from '../study/data/ZazProvider';
import type { FeatureDescriptor, Glance } from '../shell/features';
import { paths } from '../shell/paths';

export function marksGlance(summary: MarksSummary): Glance[] {
  const oneDecimal = (n: number) => n.toFixed(1);
  if (summary.degree !== null)
    return [
      {
        order: 4,
        label: 'Degree WAM',
        value: oneDecimal(summary.degree),
        sub: summary.average !== null ? `${oneDecimal(summary.average)} this semester` : undefined,
        to: paths.units(),
      },
    ];
  if (summary.average !== null)
    return [
      {
        order: 4,
        label: 'Average mark',
        value: oneDecimal(summary.average),
        sub: gradeBandNames[gradeBand(summary.average)],
        to: paths.units(),
      },
    ];
  return [];
}

export const marksFeature: FeatureDescriptor = {
  id: 'marks',
  label: 'Marks',
  group: 'plan',
  order: 4,
  hidden: true,
  path: '/marks',
  routes: [],
  useGlance() {
    return marksGlance(useMarksSummary(useZaz()));
  },
};
