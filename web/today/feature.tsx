import type { ReactNode } from 'react';
import { House } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { TodayPage } from './TodayPage';

export const todayFeature: FeatureDescriptor = {
  id: 'today',
  label: 'Today',
  icon: House,
  group: 'plan',
  order: 1,
  path: paths.today(),
  routes: [{ path: '/today', element: (<TodayPage />) as ReactNode }],
};
