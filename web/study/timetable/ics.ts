// Reads the part of iCalendar that timetable exports use (events, their times, weekly and daily
// recurrence, exceptions and per-occurrence changes) into a flat, sorted list of classes.
// Nothing in a calendar fails the parse except not being a calendar or being far too large:
// a line or event that cannot be read is skipped or taken once.

import { findUnitCode } from '../data/unitCode';

export class CalendarError extends Error {
  override name = 'CalendarError';
}

export interface TimetableEvent {
  uid: string;
  /** UTC ISO text with milliseconds, such as 2026-03-02T22:00:00.000Z. */
  start: string;
  end: string;
  title: string;
  unit?: string;
  where?: string;
  allDay?: true;
}

export interface IcsProperty {
  value: string;
  /** Upper-cased parameter names to their raw values. */
  params: Record<string, string>;
}

/** One VEVENT: upper-cased property names to every occurrence of the property, in order. */
export type RawEvent = Map<string, IcsProperty[]>;

export const maxOccurrencesPerEvent = 500;
/** Across a whole file, so a feed of many endless series cannot freeze the page. */
export const maxCalendarOccurrences = 20_000;

const HOUR_MS = 3_600_000;

/** The index of the first `mark` in `text` that is not inside double quotes, or -1. */
function indexOutsideQuotes(text: string, mark: string, from = 0): number {
  let quoted = false;
  for (let i = from; i < text.length; i++) {
    const ch = text[i];
    if (ch === '"') quoted = !quoted;
    else if (ch === mark && !quoted) return i;
  }
  return -1;
}

function splitOutsideQuotes(text: string, mark: string): string[] {
  const parts: string[] = [];
  let from = 0;
  for (let at = indexOutsideQuotes(text, mark); at >= 0; at = indexOutsideQuotes(text, mark, from)) {
    parts.push(text.slice(from, at));
    from = at + 1;
  }
  parts.push(text.slice(from));
  return parts;
}

function addProperty(record: RawEvent, line: string): void {
  // A quoted parameter value may hold ":" or ";" (an ALTREP address, say); fall back to the plain
  // first colon when the quotes never close.
  let colon = indexOutsideQuotes(line, ':');
  if (colon < 0) colon = line.indexOf(':');
  if (colon < 0) return;
  const [name, ...rawParams] = splitOutsideQuotes(line.slice(0, colon), ';');
  const params: Record<string, string> = {};
  for (const param of rawParams) {
    const eq = param.indexOf('=');
    if (eq > 0) params[param.slice(0, eq).toUpperCase()] = param.slice(eq + 1);
  }
  const key = name.toUpperCase();
  const list = record.get(key);
  const property = { value: line.slice(colon + 1), params };
  if (list) list.push(property);
  else record.set(key, [property]);
}

/** Unfolds the lines and gives one raw record per VEVENT, skipping nested components such as alarms. */
export function splitIcsRecords(text: string): RawEvent[] {
  const lines = text
    .replace(/\r\n?/g, '\n')
    .replace(/\n[ \t]/g, '')
    .split('\n');
  const records: RawEvent[] = [];
  let record: RawEvent | null = null;
  let depth = 0;
  for (const line of lines) {
    if (line === 'BEGIN:VEVENT') {
      record = new Map();
      depth = 0;
      continue;
    }
    if (!record) continue;
    if (depth === 0 && line === 'END:VEVENT') {
      records.push(record);
      record = null;
      continue;
    }
    if (line.startsWith('BEGIN:')) depth += 1;
    else if (line.startsWith('END:')) depth = Math.max(0, depth - 1);
    else if (depth === 0) addProperty(record, line);
  }
  return records;
}

function first(record: RawEvent, name: string): IcsProperty | undefined {
  return record.get(name)?.[0];
}

const escapes: Record<string, string> = { n: '\n', N: '\n', ',': ',', ';': ';', '\\': '\\' };

/** Text values: \n and \N are line breaks, \, \; and \\ the character itself. */
export function icsUnescape(value: string): string {
  // One pass, so an escaped backslash before an "n" stays a backslash and an "n".
  return value.replace(/\\([nN,;\\])/g, (_, ch: string) => escapes[ch]);
}

export interface IcsDate {
  date: Date;
  allDay: boolean;
}

function validTime(date: Date): boolean {
  return !Number.isNaN(date.getTime());
}

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

function localDate(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): Date {
  const date = new Date(y, mo, d, h, mi, s);
  // The two-argument-or-more constructor reads years 0 to 99 as 1900 to 1999.
  if (y >= 0 && y < 100) date.setFullYear(y, mo, d);
  return date;
}

/** A DATE or DATE-TIME value; a floating time (a TZID too) is read as the device's wall clock. */
export function icsDate(value: string): IcsDate | null {
  const m = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})?(Z)?)?$/.exec(value.trim());
  if (!m) return null;
  const [year, month, dayOfMonth] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > daysInMonth(year, month)) return null;
  if (m[4] === undefined) return { date: localDate(year, month - 1, dayOfMonth), allDay: true };
  const [hours, minutes, seconds] = [Number(m[4]), Number(m[5]), Number(m[6] ?? 0)];
  if (hours > 23 || minutes > 59 || seconds > 59) return null;
  let date: Date;
  if (m[7]) {
    date = new Date(Date.UTC(year, month - 1, dayOfMonth, hours, minutes, seconds));
    if (year < 100) date.setUTCFullYear(year, month - 1, dayOfMonth);
  } else {
    date = localDate(year, month - 1, dayOfMonth, hours, minutes, seconds);
  }
  return { date, allDay: false };
}

/** The date plus an iCalendar duration such as P1W, P2DT3H or PT90M; null for other forms. */
export function icsAddDuration(date: Date, value: string): Date | null {
  const m = /^P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/.exec(value.trim());
  if (!m) return null;
  const [weeks, days, hours, minutes, seconds] = m.slice(1).map((n) => Number(n ?? 0));
  const ms = ((((weeks * 7 + days) * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000;
  const end = new Date(date.getTime() + ms);
  return validTime(end) ? end : null;
}

export interface Occurrence {
  start: Date;
  end: Date;
}

const weekdayCodes: Record<string, number> = { SU: 0, MO: 1, TU: 2, WE: 3, TH: 4, FR: 5, SA: 6 };

function wholeNumber(text: string | undefined): number | null {
  return text !== undefined && /^\d+$/.test(text) ? Number(text) : null;
}

/**
 * The occurrences of a WEEKLY or DAILY rule (any other frequency gives the first one only),
 * each at the first start's local time of day, without the excluded starts.
 */
export function icsExpandRule(
  firstStart: Date,
  firstEnd: Date,
  rule: string,
  excluded: readonly Date[] = [],
  limit = maxOccurrencesPerEvent,
): Occurrence[] {
  const parts = new Map<string, string>();
  for (const piece of rule.split(';')) {
    const eq = piece.indexOf('=');
    if (eq > 0) parts.set(piece.slice(0, eq), piece.slice(eq + 1));
  }
  const length = firstEnd.getTime() - firstStart.getTime();
  // A value that is not a whole number is read as absent rather than failing the calendar.
  const interval = Math.max(1, wholeNumber(parts.get('INTERVAL')) ?? 1);
  const count = wholeNumber(parts.get('COUNT')) || Infinity;
  const cap = Math.min(count, limit);
  const untilValue = parts.get('UNTIL');
  const until =
    (untilValue !== undefined ? icsDate(untilValue)?.date : undefined) ??
    localDate(firstStart.getFullYear() + 1, firstStart.getMonth(), firstStart.getDate());
  const y = firstStart.getFullYear();
  const mo = firstStart.getMonth();
  const d = firstStart.getDate();
  const at = (dayOffset: number) =>
    localDate(y, mo, d + dayOffset, firstStart.getHours(), firstStart.getMinutes(), firstStart.getSeconds());
  // NaN from an absurd interval compares false, so `!(candidate <= until)` ends the loop too.
  const pastUntil = (candidate: Date) => !(candidate.getTime() <= until.getTime());

  const starts: Date[] = [];
  const freq = parts.get('FREQ');
  if (freq === 'WEEKLY') {
    const byDay = parts.get('BYDAY');
    const weekdays =
      byDay === undefined
        ? [firstStart.getDay()]
        : [
            ...new Set(
              byDay
                .split(',')
                .map((entry) => weekdayCodes[entry.slice(-2)])
                .filter((n) => n !== undefined),
            ),
          ].sort((a, b) => a - b);
    // A BYDAY list that names no known day would never produce a candidate: take the event once.
    if (weekdays.length === 0) starts.push(firstStart);
    const sunday = -firstStart.getDay();
    weeks: for (let week = 0; weekdays.length > 0; week += interval) {
      for (const weekday of weekdays) {
        const candidate = at(sunday + week * 7 + weekday);
        if (candidate < firstStart) continue;
        if (pastUntil(candidate) || starts.length >= cap) break weeks;
        starts.push(candidate);
      }
    }
  } else if (freq === 'DAILY') {
    for (let offset = 0; starts.length < cap; offset += interval) {
      const candidate = at(offset);
      if (pastUntil(candidate)) break;
      starts.push(candidate);
    }
  } else {
    starts.push(firstStart);
  }

  const skip = new Set(excluded.map((date) => date.getTime()));
  return starts
    .filter((start) => !skip.has(start.getTime()))
    .map((start) => ({ start, end: new Date(start.getTime() + length) }));
}

/**
 * The title without its unit code and the stream or group tail glued to it, and without a
 * trailing "/2" class number; the title unchanged when nothing would be left.
 */
export function stripUnitCode(title: string, unit: string | null | undefined): string {
  if (!unit) return title;
  const code = unit.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const stripped = title
    .replace(new RegExp(`(?<![A-Za-z0-9])${code}[A-Za-z0-9_-]*`), '')
    .replace(/\/\d+ *$/, '')
    .replace(/^[ :|-]+/, '')
    .trim();
  return stripped === '' ? title : stripped;
}

function placeOf(location: IcsProperty | undefined): string | undefined {
  if (!location) return undefined;
  const text = icsUnescape(location.value).trim();
  return /^[\s\-\u2013\u2014]*$/.test(text) ? undefined : text;
}

/** The classes of a calendar text, sorted by start. */
export function parseIcs(text: string): TimetableEvent[] {
  if (!text.includes('BEGIN:VCALENDAR')) throw new CalendarError("That isn't a calendar (.ics) file");
  const records = splitIcsRecords(text);

  const overridden = new Set<string>();
  const overrideKey = (uid: string, start: Date) => `${start.getTime()} ${uid}`;
  for (const record of records) {
    const uid = first(record, 'UID')?.value;
    const recurrenceId = first(record, 'RECURRENCE-ID');
    const instant = recurrenceId ? icsDate(recurrenceId.value) : null;
    if (uid !== undefined && instant) overridden.add(overrideKey(uid, instant.date));
  }

  const events: TimetableEvent[] = [];
  const overrideNumbers = new Map<string, number>();
  let produced = 0;
  for (const record of records) {
    if (first(record, 'STATUS')?.value.trim().toUpperCase() === 'CANCELLED') continue;
    const dtstart = first(record, 'DTSTART');
    const start = dtstart ? icsDate(dtstart.value) : null;
    if (!dtstart || !start) continue;

    const dtend = first(record, 'DTEND');
    const duration = first(record, 'DURATION');
    const end =
      (dtend ? icsDate(dtend.value)?.date : undefined) ??
      (duration ? icsAddDuration(start.date, duration.value) : null) ??
      (start.allDay
        ? localDate(start.date.getFullYear(), start.date.getMonth(), start.date.getDate() + 1)
        : new Date(start.date.getTime() + HOUR_MS));

    const summary = first(record, 'SUMMARY');
    const title = summary ? icsUnescape(summary.value) : 'Untitled';
    const descriptionProperty = first(record, 'DESCRIPTION');
    const description = descriptionProperty ? icsUnescape(descriptionProperty.value) : '';
    const where = placeOf(first(record, 'LOCATION'));
    const unit = findUnitCode(title) ?? findUnitCode(description) ?? undefined;
    const uid = first(record, 'UID')?.value;
    const uidBase = uid ?? `${title}-${dtstart.value}`;
    const excluded = (record.get('EXDATE') ?? []).flatMap((line) =>
      line.value.split(',').flatMap((part) => {
        const date = icsDate(part);
        return date ? [date.date] : [];
      }),
    );

    const isOverride = record.has('RECURRENCE-ID');
    const rule = first(record, 'RRULE');
    const isMaster = rule !== undefined && !isOverride;
    const budget = maxCalendarOccurrences - produced + 1;
    const occurrences = isMaster
      ? icsExpandRule(start.date, end, rule.value, excluded, Math.min(maxOccurrencesPerEvent, budget))
      : [{ start: start.date, end }];
    produced += occurrences.length;
    if (produced > maxCalendarOccurrences) {
      throw new CalendarError(
        'That calendar has more than 20,000 classes in it. Export one semester at a time.',
      );
    }

    const shownTitle = stripUnitCode(title, unit);
    occurrences.forEach((occurrence, n) => {
      if (isMaster && uid !== undefined && overridden.has(overrideKey(uid, occurrence.start))) return;
      if (!validTime(occurrence.start) || !validTime(occurrence.end)) return;
      let suffix = `#${n}`;
      if (isOverride) {
        // Each change to one series keeps its own id, in the order the file lists them.
        const number = overrideNumbers.get(uidBase) ?? 0;
        overrideNumbers.set(uidBase, number + 1);
        suffix = `#r${number}`;
      }
      const event: TimetableEvent = {
        uid: uidBase + suffix,
        start: occurrence.start.toISOString(),
        end: occurrence.end.toISOString(),
        title: shownTitle,
      };
      if (unit) event.unit = unit;
      if (where) event.where = where;
      if (start.allDay) event.allDay = true;
      events.push(event);
    });
  }
  return events.sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : 0));
}
