// Small agenda rules that turn the mirrored day into what the popover shows.
import { unitColourMap, type UnitColour } from '../ui/units';
import type { AgendaItem, DueEntry } from './bridge';

const hourMs = 3_600_000;
const dayMs = 86_400_000;

function dayStart(now: number): number {
  const d = new Date(now);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

/** The local moment of a date "YYYY-MM-DD" and a time "H:MM" or "HH:MM"; NaN for any other form. */
export function localDateTimeMs(date: string, time: string): number {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  const t = /^(\d{1,2}):(\d{2})$/.exec(time);
  if (!d || !t) return NaN;
  return new Date(+d[1], +d[2] - 1, +d[3], +t[1], +t[2]).getTime();
}

/** A value's JSON text, to skip publishing what has not changed. */
export function stableKey(value: unknown): string {
  return JSON.stringify(value) ?? 'undefined';
}

export interface HourSlot {
  hour: number;
  kind: 'class' | 'block' | 'empty';
  unit: string | null;
  now: boolean;
}

/** Thirteen hour slots from 8 am to 9 pm; a class decides a slot over a study block. */
export function hourStrip(items: readonly AgendaItem[], now: number): HourSlot[] {
  const start = dayStart(now);
  const current = new Date(now).getHours();
  const slots: HourSlot[] = [];
  for (let hour = 8; hour <= 20; hour++) {
    const from = start + hour * hourMs;
    const to = from + hourMs;
    const over = items.filter((i) => Date.parse(i.start) < to && Date.parse(i.end) > from);
    const cls = over.find((i) => i.kind === 'class');
    const block = over.find((i) => i.kind === 'block');
    const pick = cls ?? block;
    slots.push({
      hour,
      kind: cls ? 'class' : block ? 'block' : 'empty',
      unit: pick?.unit ?? null,
      now: current === hour,
    });
  }
  return slots;
}

/** Today's agenda items that have not ended, by start. */
export function upcomingEvents(items: readonly AgendaItem[], now: number, n = 4): AgendaItem[] {
  const end = dayStart(now) + dayMs;
  return items
    .filter((i) => Date.parse(i.end) > now && Date.parse(i.start) < end)
    .sort((a, b) => Date.parse(a.start) - Date.parse(b.start))
    .slice(0, n);
}

/** "H:MM" on the 24-hour clock. */
export function clockTime(at: number | string | Date): string {
  const d = new Date(at);
  return `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`;
}

/** Due entries no older than a day, soonest first. */
export function upcomingDue(entries: readonly DueEntry[], now: number, n = 4): DueEntry[] {
  return entries
    .filter((e) => Date.parse(e.at) > now - dayMs)
    .sort((a, b) => Date.parse(a.at) - Date.parse(b.at))
    .slice(0, n);
}

export interface NotchSlot {
  title: string;
  unit: string | null;
  place: string | null;
  start: number;
  end: number;
  hue: string | null;
}

export interface NotchContent {
  classes: NotchSlot[];
  blocks: NotchSlot[];
  due: { title: string; unit: string | null; at: number }[];
  unit: string | null;
  tzOffsetMin: number;
  ask: boolean;
  recording: { label: string; started: number } | null;
}

// The notch draws in its own colours: one per unit colour.
const notchHues: Record<UnitColour, string> = {
  olive: '#A0DF49',
  green: '#5AE266',
  teal: '#52E0BD',
  cyan: '#79C2E7',
  blue: '#9393EC',
  violet: '#C48EEB',
  magenta: '#EA86D9',
  rose: '#EA8AA2',
};

export interface CompanionDayInput {
  now: number;
  events: readonly {
    start: string;
    end: string;
    title: string;
    unit?: string | null;
    where?: string | null;
    allDay?: boolean;
  }[];
  blocks: readonly { date: string; start: string; end: string; title: string; unit?: string | null }[];
  assessments: readonly { name: string; unit?: string | null; due: string | null; status: string }[];
  units: readonly string[];
  unit: string | null;
  ask: boolean;
  recording: { label: string; started: number } | null;
}

/** What the notch shows: today's and tomorrow's classes and blocks, and what is still due. */
export function companionDay(input: CompanionDayInput): NotchContent {
  const from = dayStart(input.now);
  const to = from + 2 * dayMs;
  const colours = unitColourMap(input.units);
  const hue = (unit: string | null) => {
    const c = unit ? colours.get(unit) : undefined;
    return c ? notchHues[c] : null;
  };
  const slots = (
    raw: { title: string; unit: string | null; place: string | null; start: number; end: number }[],
  ): NotchSlot[] =>
    raw
      .filter((s) => Number.isFinite(s.start) && Number.isFinite(s.end) && s.start >= from && s.start < to)
      .sort((a, b) => a.start - b.start)
      .map((s) => ({ ...s, end: Math.max(s.end, s.start), hue: hue(s.unit) }));

  const classes = slots(
    input.events
      .filter((e) => !e.allDay)
      .map((e) => ({
        title: e.title,
        unit: e.unit ?? null,
        place: e.where ?? null,
        start: Date.parse(e.start),
        end: Date.parse(e.end),
      })),
  );
  const blocks = slots(
    input.blocks.map((b) => ({
      title: b.title,
      unit: b.unit ?? null,
      place: null,
      start: localDateTimeMs(b.date, b.start),
      end: localDateTimeMs(b.date, b.end),
    })),
  );
  const due = input.assessments
    .filter((a) => a.due && a.status !== 'submitted' && a.status !== 'marked')
    .map((a) => ({ title: a.name, unit: a.unit ?? null, at: Date.parse(a.due as string) }))
    .filter((d) => Number.isFinite(d.at) && d.at > input.now - dayMs)
    .sort((a, b) => a.at - b.at)
    .slice(0, 10);
  return {
    classes,
    blocks,
    due,
    unit: input.unit,
    tzOffsetMin: -new Date(input.now).getTimezoneOffset(),
    ask: input.ask,
    recording: input.recording,
  };
}
