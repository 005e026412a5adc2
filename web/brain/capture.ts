// Quick capture: a line filed as a quick note of a unit, or into the inbox without one.
import { captureLine } from '../assistant/quicknotes/looseNotes';
import type { TimetableEvent } from '../study/timetable/ics';

/** Files a line as a quick note of the unit; answers the failure sentence, or null. */
export async function captureLineToNote(line: string, unit: string): Promise<string | null> {
  const { note, failure } = await captureLine(line, unit);
  if (failure) return failure;
  return note.path ? null : 'That line was kept here but not written to your notes folder';
}

/** The unit of the class on at this moment, from the timetable. */
export function unitOnNow(events: readonly TimetableEvent[] | null | undefined, now: Date): string | null {
  const t = now.getTime();
  const on = (events ?? []).find(
    (e) => e.unit && !e.allDay && Date.parse(e.start) <= t && t < Date.parse(e.end),
  );
  return on?.unit ?? null;
}
