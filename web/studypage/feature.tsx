import type { ReactNode } from 'react';
import { GraduationCap } from 'lucide-react';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { AutoStartNotice } from './OnNowNotice';

const StudyRoute = lazyPage(() => import('./StudyRoute').then((m) => m.StudyRoute));

/**
 * The Study page: one unit in one teaching week, with the ways to study it; it lends the unit
 * pages the notice of an automatic start.
 */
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
  slots: { AutoStartNotice },
};
