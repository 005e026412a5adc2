import type { ReactNode } from 'react';
import { BookOpen } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { UnitsPage } from './UnitsPage';

export const unitsFeature: FeatureDescriptor = {
  id: 'units',
  label: 'Units',
  icon: BookOpen,
  group: 'plan',
  order: 4,
  path: paths.units(),
  routes: [{ path: '/units', element: (<UnitsPage />) as ReactNode }],
};
