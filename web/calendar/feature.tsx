import type { ReactNode } from 'react';
import { CalendarDays } from 'lucide-react';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { needsAttentionText } from './calendarRules';
import { saveStudyBlock } from './studyBlocks';

const CalendarPage = lazyPage(() => import('./CalendarPage').then((m) => m.CalendarPage));

export const calendarFeature: FeatureDescriptor = {
  id: 'calendar',
  label: 'Calendar',
  icon: CalendarDays,
  group: 'plan',
  order: 2,
  path: paths.calendar(),
  routes: [{ path: '/calendar', element: (<CalendarPage />) as ReactNode }],
  // The sentence naming the connections that need attention, as the top bar's tip.
  slots: {
    needsAttentionText,
    // A block the student accepted elsewhere is an ordinary study block of its unit.
    saveStudyBlock: (unit, block) => void saveStudyBlock(unit, { ...block, source: 'week' }),
  },
};
