// Without output, with the frame: when one of the student's classes comes on while they look at
// Today, its notes open by themselves, once per class (the units list has its own redirect).
import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import { useStudyView } from '../shell/studyView';
import { claimClassAutoStart, classNotesLink, currentClassInUnits } from './classNow';

export const autoStartCheckMs = 30_000;

export function ClassAutoStart({ now = () => new Date() }: { now?: () => Date }) {
  const location = useLocation();
  const navigate = useNavigate();
  const { units, timetable } = useStudyView();
  const classItemsOn = useSlot('classItemsOn');
  // Only a Today that nothing else opened: a page the student went to on purpose stays.
  const idle = location.pathname === paths.today() && !location.search && location.state == null;
  const latest = useRef({ units, events: timetable?.events ?? null, classItemsOn, now });
  latest.current = { units, events: timetable?.events ?? null, classItemsOn, now };

  useEffect(() => {
    if (!idle) return;
    const check = () => {
      const { units: list, events, classItemsOn: items, now: clock } = latest.current;
      if (!items || list.length === 0) return;
      const at = clock();
      const found = currentClassInUnits(
        at,
        items(at, {}, events),
        list.map((u) => u.code),
      );
      if (!found || !claimClassAutoStart(found.klass)) return;
      navigate(classNotesLink(found.klass, at), {
        replace: true,
        state: { autoStart: { unit: found.klass.unit, stream: found.klass.stream, from: paths.today() } },
      });
    };
    check();
    const timer = setInterval(check, autoStartCheckMs);
    return () => clearInterval(timer);
  }, [idle, location.key, units, timetable, classItemsOn, navigate]);

  return null;
}
