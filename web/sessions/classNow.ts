// Which class is on now: the one timetable class whose time holds the present minute, of a unit
// the student takes, whose title names a lecture or a tutorial.
import type { ClassNow } from '../shell/contracts/sessions';
import type { ClassItem } from '../shell/contracts/studyData';
import { isUnitCodeStrict, studyLocation } from '../shell/paths';
import { readLocal, writeLocal } from '../lib/storage';
import { sessionStreamOfTitle } from '../study/timetable/classes';
import { teachingWeekNear, teachingWeekOf } from '../study/terms/terms';

export { sessionStreamOfTitle };

export const classAutostartKey = 'lumora-class-autostart';

const minuteOfDay = (d: Date) => d.getHours() * 60 + d.getMinutes();
const validTime = (d: Date) => d instanceof Date && !Number.isNaN(d.getTime());

function todayAt(now: Date, minutes: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate(), Math.floor(minutes / 60), minutes % 60);
}

export function classOnNow(now: Date, items: readonly ClassItem[]): ClassNow | null {
  const at = minuteOfDay(now);
  const on = items.filter(
    (i) => validTime(i.start) && validTime(i.end) && minuteOfDay(i.start) <= at && at < minuteOfDay(i.end),
  );
  if (on.length !== 1) return null;
  const item = on[0]!;
  const unit = (item.unit ?? '').trim().toUpperCase();
  if (!isUnitCodeStrict(unit)) return null;
  const stream = sessionStreamOfTitle(item.title);
  if (!stream) return null;
  return {
    unit,
    stream,
    title: item.title,
    start: todayAt(now, minuteOfDay(item.start)),
    end: todayAt(now, minuteOfDay(item.end)),
  };
}

export function currentClassInUnits(
  now: Date,
  items: readonly ClassItem[],
  codes: readonly string[],
  weekOf: (date: Date) => number | string | null = teachingWeekOf,
): { klass: ClassNow; week: number } | null {
  const klass = classOnNow(now, items);
  if (!klass || !codes.some((c) => c.trim().toUpperCase() === klass.unit)) return null;
  const week = weekOf(now);
  return typeof week === 'number' ? { klass, week } : null;
}

/** True the first time a class is claimed; the claim survives restarts. */
export function claimClassAutoStart(klass: ClassNow): boolean {
  const key = `${klass.unit}|${klass.start.toISOString()}`;
  if (readLocal(classAutostartKey) === key) return false;
  writeLocal(classAutostartKey, key);
  return readLocal(classAutostartKey) === key;
}

export function classNotesLink(klass: ClassNow, now: Date): string {
  if (!isUnitCodeStrict(klass.unit)) return studyLocation({ tab: 'notes', unit: null });
  return studyLocation({
    tab: 'notes',
    unit: klass.unit,
    week: teachingWeekNear(now),
    stream: sessionStreamOfTitle(klass.title) ?? 'lecture',
  });
}
