import type { ReactNode } from 'react';
import { BookOpen } from 'lucide-react';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { UnitAssessmentsView, UnitOverview, UnitRoute, UnitWeeksRoute } from './UnitRoute';

const UnitFilesView = lazyPage(() => import('./UnitFilesView').then((m) => m.UnitFilesView));
const UnitFileView = lazyPage(() => import('./UnitFileView').then((m) => m.UnitFileView));
const UnitNotesView = lazyPage(() => import('./UnitNotesView').then((m) => m.UnitNotesView));
const UnitWeeksView = lazyPage(() => import('./UnitWeeksView').then((m) => m.UnitWeeksView));
const UnitsPage = lazyPage(() => import('./UnitsPage').then((m) => m.UnitsPage));

const weeks = <UnitWeeksRoute render={(unit, data) => <UnitWeeksView unit={unit} data={data} />} />;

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
    { path: '/units/:code/weeks', element: weeks },
    // A week is studied on the Study page; its address here hands over to it.
    { path: '/units/:code/weeks/:week', element: weeks },
    {
      path: '/units/:code/assessments',
      element: <UnitRoute render={(unit, data) => <UnitAssessmentsView unit={unit} data={data} />} />,
    },
    {
      path: '/units/:code/files',
      element: <UnitRoute render={(unit, data) => <UnitFilesView unit={unit} data={data} />} />,
    },
    { path: '/units/:code/file', element: <UnitRoute render={(unit) => <UnitFileView unit={unit} />} /> },
    { path: '/units/:code/notes', element: <UnitRoute render={(unit) => <UnitNotesView unit={unit} />} /> },
  ],
};
