import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import fixture from '../testing/fixtures/timetable-s1-2026.ics?raw';
import { CalendarError } from './ics';
import { teachingWeekOf } from '../terms/terms';
import {
  fetchIcs,
  importedToast,
  importIcsFile,
  subscribeIcs,
  timetableSummaryText,
  type Timetable,
} from './timetable';

const ics = [
  'BEGIN:VCALENDAR',
  'BEGIN:VEVENT',
  'UID:l',
  'SUMMARY:COMP1000 Lecture',
  'DTSTART:20260302T090000',
  'RRULE:FREQ=WEEKLY;COUNT=2',
  'END:VEVENT',
  'END:VCALENDAR',
].join('\r\n');
const todoOnly = 'BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:Essay\r\nEND:VTODO\r\nEND:VCALENDAR';

const invoke = vi.fn<(cmd: string, args?: unknown) => Promise<unknown>>();

function inDesktop() {
  (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__ = { invoke };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-01T23:00:00.000Z'));
});

afterEach(() => {
  delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
  invoke.mockReset();
  vi.useRealTimers();
});

describe('fetchIcs', () => {
  it('needs the desktop app', async () => {
    await expect(fetchIcs('https://t.example/a.ics')).rejects.toEqual(
      new CalendarError('Subscribing needs the Lumora desktop app. You can upload the .ics file instead.'),
    );
  });

  it('reads a webcal link as https through the back end', async () => {
    inDesktop();
    invoke.mockResolvedValue({ text: ics, content_type: 'text/calendar' });
    await expect(fetchIcs('  WEBCAL://t.example/me.ics ')).resolves.toEqual({
      ics,
      fetchedAt: new Date('2026-03-01T23:00:00.000Z'),
    });
    expect(invoke).toHaveBeenCalledWith('ics_fetch', { url: 'https://t.example/me.ics' });
  });

  it.each(['http://t.example/me.ics', 'https://', 'ftp://x', 'webcal:/t.example', ''])(
    'refuses %j without calling the back end',
    async (link) => {
      inDesktop();
      await expect(fetchIcs(link)).rejects.toEqual(
        new CalendarError('Use an https:// or webcal:// calendar link'),
      );
      expect(invoke).not.toHaveBeenCalled();
    },
  );

  it.each([
    [
      'a sentence',
      "You didn't allow a calendar download from that server",
      "You didn't allow a calendar download from that server",
    ],
    [
      'an error',
      new Error('The calendar server took too long to respond'),
      'The calendar server took too long to respond',
    ],
    ['nothing to say', '', "Couldn't reach the calendar server (unknown error)"],
    ['an object', { code: 1 }, "Couldn't reach the calendar server (unknown error)"],
  ])('passes on a failure carrying %s', async (_, failure, message) => {
    inDesktop();
    invoke.mockRejectedValue(failure);
    const error = await fetchIcs('https://t.example/me.ics').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CalendarError);
    expect((error as Error).message).toBe(message);
  });

  it.each([{ text: '<html>Sign in</html>' }, {}, null])(
    'refuses an answer that is not a calendar: %j',
    async (answer) => {
      inDesktop();
      invoke.mockResolvedValue(answer);
      await expect(fetchIcs('https://t.example/me.ics')).rejects.toEqual(
        new CalendarError("That link didn't return a calendar (.ics) file"),
      );
    },
  );
});

describe('building timetables', () => {
  it('subscribes with the trimmed link and the fetch time', async () => {
    inDesktop();
    invoke.mockResolvedValue({ text: ics });
    const timetable = await subscribeIcs(' webcal://t.example/me.ics ');
    expect(timetable.source).toEqual({
      kind: 'subscription',
      label: 'Calendar subscription',
      url: 'webcal://t.example/me.ics',
      importedAt: '2026-03-01T23:00:00.000Z',
    });
    expect(timetable.events.map((e) => e.uid)).toEqual(['l#0', 'l#1']);
  });

  it('refuses a calendar without events on both paths', async () => {
    inDesktop();
    invoke.mockResolvedValue({ text: todoOnly });
    const empty = new CalendarError('That calendar has no events in it');
    await expect(subscribeIcs('https://t.example/me.ics', 'Mine')).rejects.toEqual(empty);
    expect(() => importIcsFile(todoOnly, 'todo.ics')).toThrow(empty);
    expect(() => importIcsFile('hello', 'notes.txt')).toThrow("That isn't a calendar (.ics) file");
  });

  it('imports a file under its label', () => {
    const timetable = importIcsFile(ics, 'Semester 1.ics', new Date('2026-03-02T01:15:00Z'));
    expect(timetable.source).toEqual({
      kind: 'file',
      label: 'Semester 1.ics',
      importedAt: '2026-03-02T01:15:00.000Z',
    });
  });
});

describe('a real timetable export', () => {
  it('imports into sorted classes in the right teaching weeks', () => {
    const timetable = importIcsFile(fixture, 'timetable-s1-2026.ics');
    const { events } = timetable;
    expect(events.map((e) => e.start)).toEqual(events.map((e) => e.start).sort());
    expect(new Set(events.map((e) => e.uid)).size).toBe(events.length);
    const weeksOf = (title: string) =>
      events.filter((e) => e.title === title).map((e) => teachingWeekOf(new Date(e.start)));
    expect(weeksOf('Lecture')).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(weeksOf('Tutorial')).toEqual([2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    expect(weeksOf('Data Structures Workshop')).toEqual([1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13]);
    expect(events.find((e) => e.uid.endsWith('#r0'))).toMatchObject({
      start: '2026-03-26T03:00:00.000Z',
      title: 'Tutorial',
      unit: 'COMP1000',
      where: 'Library, Group Room 5',
    });
    expect(events.find((e) => e.title === 'Lecture')).toMatchObject({
      uid: 'COMP1000-LEC-01@timetable.quenby.edu.au#0',
      start: '2026-02-22T22:00:00.000Z',
      end: '2026-02-23T00:00:00.000Z',
      where: 'Quenby Hall, Theatre 2',
    });
    expect(events.find((e) => e.allDay)).toMatchObject({
      title: 'Census date',
      start: '2026-03-30T13:00:00.000Z',
    });
    expect(importedToast(timetable)).toBe('Timetable imported: 36 classes');
    expect(timetableSummaryText(timetable)).toMatch(
      /^Imported timetable-s1-2026\.ics · 36 classes across 2 units · /,
    );
  });
});

describe('summary texts', () => {
  const event = (unit?: string, allDay?: true) => ({
    uid: `${unit}-${allDay}`,
    start: '2026-03-02T22:00:00.000Z',
    end: '2026-03-02T23:00:00.000Z',
    title: 'Class',
    ...(unit ? { unit } : {}),
    ...(allDay ? { allDay } : {}),
  });
  const file = (events: Timetable['events'], importedAt = '2026-03-02T01:15:00.000Z'): Timetable => ({
    events,
    source: { kind: 'file', label: 'Semester 1.ics', importedAt },
  });

  it.each([
    [[event('COMP1000')], 'Timetable imported: 1 class'],
    [[event('COMP1000'), event(), event('X', true)], 'Timetable imported: 2 classes'],
    [[event(undefined, true)], 'Timetable imported: 0 classes'],
  ])('toasts the classes, not the all-day events (%#)', (events, toast) => {
    expect(importedToast(file(events))).toBe(toast);
  });

  it('counts classes and units, and says when it was read', () => {
    const now = new Date('2026-03-05T00:00:00Z');
    expect(
      timetableSummaryText(
        file([event('COMP1000'), event('MATH1013'), event('COMP1000'), event('ECON1101', true)]),
        now,
      ),
    ).toBe('Imported Semester 1.ics · 3 classes across 2 units · updated Mon 2 Mar 12:15');
    expect(timetableSummaryText(file([event('COMP1000')], '2025-12-01T00:00:00Z'), now)).toBe(
      'Imported Semester 1.ics · 1 classes across 1 unit · updated Mon 1 Dec 2025 11:00',
    );
    const subscription: Timetable = {
      events: [event()],
      source: {
        kind: 'subscription',
        label: 'Quenby Timetable subscription',
        url: 'https://t',
        importedAt: 'bad',
      },
    };
    expect(timetableSummaryText(subscription, now)).toBe('Subscribed to your timetable · 1 classes');
  });
});
