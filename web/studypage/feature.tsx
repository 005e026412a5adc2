import type { ReactNode } from 'react';
import { GraduationCap } from 'lucide-react';
import { lazyPage, type FeatureDescriptor, type Glance } from '../shell/features';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import type { CardsDue } from '../shell/contracts/revision';
import { minutesText } from '../revision/schedule';

const StudyRoute = lazyPage(() => import('./StudyRoute').then((m) => m.StudyRoute));

const noCards = (): CardsDue | null => null;

/** Today's tile of the cards due, once the cards have been read. */
export function useCardsDueGlance(): readonly Glance[] {
  const cards = (useSlot('useCardsDue') ?? noCards)();
  if (!cards) return [];
  return [
    {
      order: 3,
      label: 'Cards due',
      value: String(cards.due),
      sub: cards.due === 0 ? 'Nothing due today' : minutesText(cards.minutes),
      to: paths.revise(),
    },
  ];
}

/** The Study page: one unit in one teaching week, with the ways to study it. */
export const studyFeature: FeatureDescriptor = {
  id: 'study',
  label: 'Study',
  icon: GraduationCap,
  group: 'study',
  order: 1,
  path: paths.study(),
  routes: [
    { path: '/study', element: (<StudyRoute />) as ReactNode },
    { path: '/study/:code', element: (<StudyRoute />) as ReactNode },
  ],
  useGlance: useCardsDueGlance,
};
