import type { ReactNode } from 'react';
import { BookOpen } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { UnitAssessmentsView, UnitOverview, UnitRoute } from './UnitRoute';
import { UnitsPage } from './UnitsPage';

export const unitsFeature: FeatureDescriptor = {
  id: 'units',
  label: 'Units',
  icon: BookOpen,
  group: 'plan',
  order: 4,
  path: paths.units(),
  routes: [
    { path: '/units', element: (<UnitsPage />) as ReactNode },
    {
      path: '/units/:code',
      element: <UnitRoute render={(unit, data) => <UnitOverview unit={unit} data={data} />} />,
    },
    {
      path: '/units/:code/assessments',
      element: <UnitRoute render={(unit, data) => <UnitAssessmentsView unit={unit} data={data} />} />,
    },
  ],
};
