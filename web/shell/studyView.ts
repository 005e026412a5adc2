// What the frame reads of the study data, with an empty semester while that area is absent.
import { useState } from 'react';
import { teachingWeekOf } from '../study/terms/terms';
import type { CurrentClass } from './paths';
import type { TimetableEvent } from '../study/timetable/ics';
import type { SessionsSlots } from './contracts/sessions';
import type { FrameStudyData, StudyDataSlots } from './contracts/studyData';
import { useSlot } from './registry';

function useNoStudyData(): FrameStudyData {
  const [empty] = useState<FrameStudyData>(() => ({
    today: new Date(),
    units: [],
    assessments: [],
    timetable: null,
    unitTone: () => null,
    toastMessage: null,
    live: { state: 'empty' },
  }));
  return empty;
}

export function useStudyView(): FrameStudyData {
  return (useSlot('useStudyData') ?? useNoStudyData)();
}

/** The class on now with its teaching week, or null (also while the class rules are absent). */
export function currentClassOf(
  now: Date,
  events: readonly TimetableEvent[] | null | undefined,
  { classItemsOn, classOnNow }: Pick<StudyDataSlots, 'classItemsOn'> & Pick<SessionsSlots, 'classOnNow'>,
): CurrentClass | null {
  if (!classItemsOn || !classOnNow) return null;
  const klass = classOnNow(now, classItemsOn(now, {}, events ?? null));
  const week = teachingWeekOf(now);
  return klass && typeof week === 'number' ? { unit: klass.unit, week, stream: klass.stream } : null;
}
