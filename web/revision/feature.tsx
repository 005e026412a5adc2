import { useEffect, useState, type ReactNode } from 'react';
import { Layers } from 'lucide-react';
import { lazyPage, type FeatureDescriptor, type Glance } from '../shell/features';
import { paths } from '../shell/paths';
import type { CardsDue } from '../shell/contracts/revision';
import { dayOf } from './schedule';
import { gradeCardToday, useCardsDue, useUnitDueCards } from './sources';
import { loadTimetable } from '../study/data/studyStorage';
import type { ExamSitting } from '../shell/contracts/exams';
import { examSchedule, readUnitExamDetails, unitExamGuess, withUnitDetails } from './examSchedule';
import { minutesText } from './schedule';
import { suggestStudyBlocks } from './studyBlocks';
import { PracticeMaker } from './PracticeMaker';
import { CardReview } from './CardReview';

/** Milliseconds from the time to the next local midnight. */
export function untilMidnight(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return Math.max(1000, next.getTime() - now.getTime());
}

/** Today's date, renewed at local midnight so the count moves to the new day's cards. */
function useToday(): Date {
  const [today, setToday] = useState(() => new Date());
  useEffect(() => {
    const timer = setTimeout(() => setToday(new Date()), untilMidnight(today) + 1000);
    return () => clearTimeout(timer);
  }, [today]);
  return dayOf(today) === dayOf(new Date()) ? today : new Date();
}

/** The cards due today for the frame: null until the sets and week cards have been read. */
export function useTodayCardsDue(): CardsDue | null {
  const state = useCardsDue(useToday());
  return state.loading ? null : { due: state.due, minutes: state.minutes };
}

/** The Today tile: today's cards and their time, shown only while some are due. */
export function cardsDueGlance(cards: CardsDue | null): readonly Glance[] {
  if (!cards || cards.due === 0) return [];
  return [
    {
      order: 1.5,
      label: 'Cards due',
      value: String(cards.due),
      sub: `${minutesText(cards.minutes)} in Revise`,
      to: paths.revise(),
    },
  ];
}

const RevisePage = lazyPage(() => import('./RevisePage').then((m) => m.RevisePage));

/** What is known of a unit's exam sitting: the timetable's exam event and the unit's older record. */
export function examSitting(unit: string): ExamSitting {
  const guess = unitExamGuess(unit, loadTimetable()?.events ?? null, []);
  return withUnitDetails(guess, readUnitExamDetails()[unit]);
}

/**
 * Revision: the Revise page with flashcards, study sets, practice papers, the exam plan and
 * coverage; it lends the frame the count of cards due, the calendar its planners and the pages
 * that host it the practice panel and the review.
 */
export const revisionFeature: FeatureDescriptor = {
  id: 'revise',
  label: 'Revise',
  icon: Layers,
  group: 'plan',
  order: 5,
  path: paths.revise(),
  routes: [{ path: '/revise', element: (<RevisePage />) as ReactNode }],
  useBadge() {
    const cards = useTodayCardsDue();
    return cards && cards.due > 0 ? cards.due : null;
  },
  useGlance: () => cardsDueGlance(useTodayCardsDue()),
  slots: {
    useCardsDue: useTodayCardsDue,
    examSitting,
    examSchedule,
    suggestStudyBlocks,
    PracticeMaker,
    CardReview,
    useUnitDueCards,
    gradeCard: gradeCardToday,
  },
};
