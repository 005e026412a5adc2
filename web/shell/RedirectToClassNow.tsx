import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useSlots } from './registry';
import { useStudyView } from './studyView';

/** Opening the units list while one of the student's classes is on goes, once per class, to its notes. */
export function RedirectToClassNow() {
  const location = useLocation();
  const navigate = useNavigate();
  const { units, timetable } = useStudyView();
  const { currentClassInUnits, claimClassAutoStart, classNotesLink, classItemsOn } = useSlots();
  const atList = location.pathname === '/units' && !location.search && location.state == null;
  useEffect(() => {
    if (!atList || !currentClassInUnits || !claimClassAutoStart || !classNotesLink || !classItemsOn) return;
    const now = new Date();
    const found = currentClassInUnits(
      now,
      classItemsOn(now, {}, timetable?.events ?? null),
      units.map((u) => u.code),
    );
    if (!found || !claimClassAutoStart(found.klass)) return;
    navigate(classNotesLink(found.klass, now), {
      replace: true,
      state: { autoStart: { unit: found.klass.unit, stream: found.klass.stream, from: '/units' } },
    });
  }, [
    atList,
    location.key,
    units,
    timetable,
    navigate,
    currentClassInUnits,
    claimClassAutoStart,
    classNotesLink,
    classItemsOn,
  ]);
  return null;
}
