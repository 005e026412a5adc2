import type { ReactNode } from 'react';
import { CalendarDays } from 'lucide-react';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { needsAttentionText } from './calendarRules';
import { saveCalendarFile } from './calendarFile';
import { studyPlanIcs } from './studyPlanIcs';
import { allStudyBlocks, applyExamPlan, readSkippedExamPlans, saveStudyBlock } from './studyBlocks';
import type { StudyBlockStore } from '../shell/contracts/exams';

/** The study blocks as the exam plan reads and writes them. */
const studyBlockStore: StudyBlockStore = {
  allStudyBlocks,
  applyExamPlan,
  readSkippedExamPlans,
  saveStudyBlock,
  exportCalendar: (name, entries, fileName) =>
    saveCalendarFile(name, studyPlanIcs(name, entries, new Date()), fileName),
};

const CalendarPage = lazyPage(() => import('./CalendarPage').then((m) => m.CalendarPage));

export const calendarFeature: FeatureDescriptor = {
  id: 'calendar',
  label: 'Calendar',
  icon: CalendarDays,
  group: 'plan',
  order: 2,
  path: paths.calendar(),
  routes: [{ path: '/calendar', element: (<CalendarPage />) as ReactNode }],
  // The sentence naming the connections that need attention, as the top bar's tip, and the study
  // blocks the exam plan and Vessa's study plans write to.
  slots: { needsAttentionText, studyBlockStore },
};
