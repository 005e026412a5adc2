// The record the desktop widget reads: the next classes and what is due, or a record that says
// the widgets are off. The widget is not part of this program, so the format is a promise.
import { fs } from '../bridge';
import { clock12, sessionStreamOfTitle } from '../study/timetable/classes';
import { daysBetween, monthShort, weekdayShort } from '../study/terms/dates';
import type { UnitColour } from '../ui/units';

export const macWidgetsEvent = 'lumora:mac-widgets';

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;
const classWindowMs = 7 * DAY_MS;
const dueWindowMs = 21 * DAY_MS;
const overdueMs = 12 * HOUR_MS;
const maxClasses = 6;
const maxDue = 5;

export interface ColourPair {
  light: string;
  dark: string;
}

export const unitTonePairs: Record<UnitColour, ColourPair> = {
  olive: { light: '#4D7812', dark: '#A0DF49' },
  green: { light: '#12781A', dark: '#5AE266' },
  teal: { light: '#12785E', dark: '#52E0BD' },
  cyan: { light: '#166992', dark: '#79C2E7' },
  blue: { light: '#1C1CBA', dark: '#9393EC' },
  violet: { light: '#781CBA', dark: '#C48EEB' },
  magenta: { light: '#A91991', dark: '#EA86D9' },
  rose: { light: '#B11B40', dark: '#EA8AA2' },
};

export interface WidgetClass {
  unit: string;
  title: string;
  where: string | null;
  start: string;
  end: string;
  color: ColourPair | null;
}

export interface WidgetDue {
  unit: string;
  name: string;
  due: string;
  weight?: number;
  color: ColourPair | null;
}

export interface EnabledWidgetSnapshot {
  v: 1;
  enabled: true;
  at: string;
  week: string;
  classes: WidgetClass[];
  due: WidgetDue[];
  cards: number;
}

export interface DisabledWidgetSnapshot {
  v: 1;
  enabled: false;
  at: string;
}

export type WidgetSnapshot = EnabledWidgetSnapshot | DisabledWidgetSnapshot;

export interface WidgetEvent {
  start: string;
  end: string;
  title: string;
  unit?: string | null;
  where?: string | null;
  allDay?: boolean;
}

export interface WidgetAssessment {
  unit: string;
  name: string;
  due?: string | null;
  status: string;
  weight?: number | null;
}

/** White space made single spaces and trimmed; past the maximum, cut with "…". */
export function clipText(text: string, max: number): string {
  const flat = text.replace(/\s+/g, ' ').trim();
  return flat.length > max ? `${flat.slice(0, max - 1)}…` : flat;
}

/** "today", a weekday within the week ahead, else "Tue 3 Mar". */
export function relativeDayLabel(today: Date, date: Date): string {
  const days = daysBetween(today, date);
  if (days === 0) return 'today';
  const weekday = weekdayShort[date.getDay()];
  if (days >= 1 && days <= 6) return weekday;
  return `${weekday} ${date.getDate()} ${monthShort[date.getMonth()]}`;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** A class's short name: "Lecture", "Tutorial", or its title without the unit code ("Class" when nothing is left). */
export function classLabel(title: string, unit: string | null | undefined): string {
  const stream = sessionStreamOfTitle(title);
  if (stream) return stream === 'lecture' ? 'Lecture' : 'Tutorial';
  const code = unit?.trim();
  const rest = code ? title.replace(new RegExp(`\\b${escapeRegExp(code)}\\b`, 'gi'), '') : title;
  const label = rest.replace(/^[\s,:-]+|[\s,:-]+$/g, '');
  return label === '' ? 'Class' : label;
}

export type NextUpItem =
  | { kind: 'assessment'; title: string; at: Date; overdue: boolean }
  | { kind: 'class'; title: string; at: Date; unit: string };

/** The next-up line of a unit, shared by the sidebar, the unit pages and the widget. */
export function nextUpLabel(today: Date, item: NextUpItem | null | undefined): string | undefined {
  if (!item) return undefined;
  if (item.kind === 'assessment')
    return `${item.title} · ${item.overdue ? 'overdue' : relativeDayLabel(today, item.at)}`;
  const day = relativeDayLabel(today, item.at);
  const when = day === 'today' ? clock12(item.at) : `${day} ${clock12(item.at)}`;
  return `${classLabel(item.title, item.unit)} ${when}`;
}

const timeOf = (text: string | null | undefined) => (text ? Date.parse(text) : NaN);

export function buildWidgetSnapshot(
  now: Date,
  events: readonly WidgetEvent[] | null | undefined,
  assessments: readonly WidgetAssessment[],
  unitTone: (unit: string) => UnitColour | null | undefined,
  cards: number,
  week: string,
): EnabledWidgetSnapshot {
  const t = now.getTime();
  const colour = (unit: string) => {
    const tone = unitTone(unit);
    return tone ? unitTonePairs[tone] : null;
  };

  const classes = (events ?? [])
    .filter((e) => !e.allDay && e.unit)
    .map((e) => ({ e, start: timeOf(e.start), end: timeOf(e.end) }))
    .filter(({ start, end }) => Number.isFinite(start) && Number.isFinite(end))
    .filter(({ start, end }) => end > t && start <= t + classWindowMs)
    .sort((a, b) => a.start - b.start)
    .slice(0, maxClasses)
    .map(({ e, start, end }) => {
      const unit = e.unit as string;
      const where = e.where ? clipText(e.where, 40) : '';
      return {
        unit,
        title: clipText(classLabel(e.title, unit), 40),
        where: where === '' ? null : where,
        start: new Date(start).toISOString(),
        end: new Date(end).toISOString(),
        color: colour(unit),
      };
    });

  const due = assessments
    .filter((a) => a.status === 'todo' || a.status === 'doing')
    .map((a) => ({ a, due: timeOf(a.due) }))
    .filter(({ due }) => Number.isFinite(due) && due > t - overdueMs && due <= t + dueWindowMs)
    .sort((x, y) => x.due - y.due || (y.a.weight ?? 0) - (x.a.weight ?? 0))
    .slice(0, maxDue)
    .map(({ a, due }) => {
      const weight = a.weight ?? undefined;
      const item: WidgetDue = {
        unit: a.unit,
        name: clipText(a.name, 60),
        due: new Date(due).toISOString(),
        ...(weight === undefined ? {} : { weight }),
        color: colour(a.unit),
      };
      return item;
    });

  return {
    v: 1,
    enabled: true,
    at: now.toISOString(),
    week,
    classes,
    due,
    cards: Number.isFinite(cards) ? Math.max(0, Math.round(cards)) : 0,
  };
}

export function disabledWidgetSnapshot(now: Date): DisabledWidgetSnapshot {
  return { v: 1, enabled: false, at: now.toISOString() };
}

/** The record as compared for a rewrite: everything but the time it was made. */
export function widgetSnapshotKey(snapshot: WidgetSnapshot): string {
  return JSON.stringify({ ...snapshot, at: '' });
}

const folder = 'widgets';
const file = 'widgets/widget.json';
const base = { baseDir: 'AppData' } as const;

/**
 * Writes the record in one whole-file write: the back end puts it beside the file under a name of
 * its own and renames it over, so the widget never reads half a file.
 */
export async function writeWidgetFile(snapshot: WidgetSnapshot): Promise<void> {
  if (!(await fs.exists(folder, base))) await fs.mkdir(folder, { ...base, recursive: true });
  await fs.writeTextFile(file, `${JSON.stringify(snapshot, null, 2)}\n`, base);
}
