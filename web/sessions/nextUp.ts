// What comes next for a unit: an assessment that is overdue or due within a week, else its next
// class within a week, else its next assessment.
import type { NextUp } from '../shell/contracts/sessions';
import type { FrameAssessment } from '../shell/contracts/studyData';
import type { TimetableEvent } from '../study/timetable/ics';

const weekMs = 604_800_000;

type Assessment = FrameAssessment & { weight?: number | null };

function dueOf(a: Assessment): number | null {
  if (a.due === null || a.due === undefined || a.due === '') return null;
  const t = a.due instanceof Date ? a.due.getTime() : new Date(a.due).getTime();
  return Number.isFinite(t) ? t : null;
}

export function nextUpForUnit(
  now: Date,
  unit: string,
  assessments: readonly Assessment[],
  events: readonly TimetableEvent[] | null,
): NextUp | null {
  const t = now.getTime();
  const open = assessments
    .filter((a) => a.unit === unit && (a.status === 'todo' || a.status === 'doing'))
    .flatMap((a) => {
      const due = dueOf(a);
      return due === null ? [] : [{ a, due, overdue: due < t }];
    })
    .sort(
      (x, y) =>
        Number(y.overdue) - Number(x.overdue) || x.due - y.due || (y.a.weight ?? 0) - (x.a.weight ?? 0),
    );
  const assessment = (x: (typeof open)[number]): NextUp => ({
    kind: 'assessment',
    title: x.a.name,
    at: new Date(x.due),
    overdue: x.overdue,
  });
  const soon = open.find((x) => x.overdue || x.due - t <= weekMs);
  if (soon) return assessment(soon);
  const klass = (events ?? [])
    .filter((e) => !e.allDay && e.unit === unit)
    .map((e) => ({ e, at: new Date(e.start).getTime() }))
    .filter(({ at }) => at >= t && at - t <= weekMs)
    .sort((x, y) => x.at - y.at)[0];
  if (klass) return { kind: 'class', unit, title: klass.e.title, at: new Date(klass.at) };
  return open[0] ? assessment(open[0]) : null;
}

export function nextUpByUnit(
  now: Date,
  codes: readonly string[],
  assessments: readonly Assessment[],
  events: readonly TimetableEvent[] | null,
): Map<string, NextUp | null> {
  return new Map(codes.map((c) => [c, nextUpForUnit(now, c, assessments, events)]));
}
