// The student's timetable: a subscription read through the back end, or an uploaded .ics file.

import { invoke, isDesktopApp } from '../../bridge';
import { shortDateYear, timeHHMM } from '../terms/dates';
import { CalendarError, parseIcs, type TimetableEvent } from './ics';
import { messageOf } from '../../lib/errorText';

export interface TimetableSource {
  kind: 'subscription' | 'file';
  label: string;
  /** The trimmed link; subscriptions only. */
  url?: string;
  importedAt: string;
}

export interface Timetable {
  events: TimetableEvent[];
  source: TimetableSource;
}

/** What the import dialog and the summary row need of the study data. */
export interface TimetableActions {
  setTimetable(timetable: Timetable | null): void;
  /** Fetches, parses and stores a subscription; answers what it stored. */
  subscribeTimetable(link: string, label?: string): Promise<Timetable>;
  toast(message: string): void;
}

export const maxIcsFileBytes = 5_242_880;
export const desktopOnlySubscribe =
  'Subscribing needs the Lumora desktop app. You can upload the .ics file instead.';

const errorText = (error: unknown) => messageOf(error, () => '');

/** Reads a subscription link through the back end, which alone reaches the network. */
export async function fetchIcs(link: string): Promise<{ ics: string; fetchedAt: Date }> {
  if (!isDesktopApp()) throw new CalendarError(desktopOnlySubscribe);
  const url = link.trim().replace(/^webcal:\/\//i, 'https://');
  if (!/^https:\/\/./i.test(url)) throw new CalendarError('Use an https:// or webcal:// calendar link');
  let answer: { text?: string } | null;
  try {
    answer = await invoke<{ text?: string } | null>('ics_fetch', { url });
  } catch (error) {
    throw new CalendarError(errorText(error) || "Couldn't reach the calendar server (unknown error)");
  }
  const ics = typeof answer?.text === 'string' ? answer.text : '';
  if (!ics.includes('BEGIN:VCALENDAR'))
    throw new CalendarError("That link didn't return a calendar (.ics) file");
  return { ics, fetchedAt: new Date() };
}

/** Parses a calendar into a timetable, refusing one without events. */
export function buildTimetable(
  text: string,
  source: TimetableSource,
  emptyMessage = 'That calendar has no events in it',
): Timetable {
  const events = parseIcs(text);
  if (events.length === 0) throw new CalendarError(emptyMessage);
  return { events, source };
}

export async function subscribeIcs(link: string, label = 'Calendar subscription'): Promise<Timetable> {
  const { ics, fetchedAt } = await fetchIcs(link);
  return buildTimetable(ics, {
    kind: 'subscription',
    label,
    url: link.trim(),
    importedAt: fetchedAt.toISOString(),
  });
}

export function importIcsFile(text: string, label: string, importedAt: Date = new Date()): Timetable {
  return buildTimetable(text, { kind: 'file', label, importedAt: importedAt.toISOString() });
}

/** The classes of a timetable: its events that are not all-day. */
export function timedEvents(timetable: Timetable): TimetableEvent[] {
  return timetable.events.filter((event) => !event.allDay);
}

export function importedToast(timetable: Timetable): string {
  const n = timedEvents(timetable).length;
  return `Timetable imported: ${n} ${n === 1 ? 'class' : 'classes'}`;
}

/** "Imported Semester 1.ics · 48 classes across 4 units · updated Mon 2 Mar 09:15". */
export function timetableSummaryText(timetable: Timetable, now: Date = new Date()): string {
  const classes = timedEvents(timetable);
  const units = new Set(classes.flatMap((event) => (event.unit ? [event.unit] : [])));
  let text =
    timetable.source.kind === 'subscription'
      ? 'Subscribed to your timetable'
      : `Imported ${timetable.source.label}`;
  text += ` · ${classes.length} classes`;
  if (units.size > 0) text += ` across ${units.size} ${units.size === 1 ? 'unit' : 'units'}`;
  const updated = new Date(timetable.source.importedAt);
  if (!Number.isNaN(updated.getTime()))
    text += ` · updated ${shortDateYear(updated, now)} ${timeHHMM(updated)}`;
  return text;
}
