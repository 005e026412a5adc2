import type { ReactNode } from 'react';
import { NotebookPen } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { teachingWeekNear } from '../study/terms/terms';
import { sessionHasWork } from './sessionRecord';
import { sessionStore } from './sessionStore';
import { SessionPage } from './SessionPage';
import { WeekStatusLine } from './WeekStatusLine';

/** The study sessions: the page of one lecture or tutorial, and what other pages ask of the store. */
export const sessionsFeature: FeatureDescriptor = {
  id: 'sessions',
  label: 'Class notes',
  icon: NotebookPen,
  group: 'study',
  order: 5,
  path: paths.units(),
  hidden: true,
  routes: [{ path: '/units/:code/weeks/:week', element: (<SessionPage />) as ReactNode }],
  slots: {
    sessionExists: (unit, stream, week) =>
      sessionHasWork(sessionStore().get(unit.toUpperCase(), stream, week)),
    WeekStatusLine,
    classNotesLink: (klass, now) =>
      paths.unitWeeks(
        klass.unit,
        teachingWeekNear(now) ?? teachingWeekNear(klass.start),
        klass.stream === 'tutorial' ? 'tutorial' : null,
      ),
  },
};
