// What the frame reads of the study data, with an empty semester while that area is absent.
import { useState } from 'react';
import { teachingWeekOf } from '../study/terms/terms';
import type { CurrentClass } from './paths';
import { sessions } from './pieces/sessions';
import { studyData, type FrameStudyData } from './pieces/studyData';
import type { TimetableEvent } from '../study/timetable/ics';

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

// Looked up on each call: the seam is filled by the app root's wiring, which runs after this
// module has loaded.
export function useStudyView(): FrameStudyData {
  return (studyData.useStudyData ?? useNoStudyData)();
}

/** The class on now with its teaching week, or null (also while the class rules are absent). */
export function currentClassOf(
  now: Date,
  events: readonly TimetableEvent[] | null | undefined,
): CurrentClass | null {
  const { classItemsOn } = studyData;
  const { classOnNow } = sessions;
  if (!classItemsOn || !classOnNow) return null;
  const klass = classOnNow(now, classItemsOn(now, {}, events ?? null));
  const week = teachingWeekOf(now);
  return klass && typeof week === 'number' ? { unit: klass.unit, week, stream: klass.stream } : null;
}
