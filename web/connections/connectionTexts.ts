// Small texts the connection settings and status lines share.

import type { ConnectionTone } from '../ui';
import type { TimetableEvent } from '../study/timetable/ics';
import { plural } from '../lib/text';

export function foundUnitsText(units: number, deadlines: number): string {
  return `Found ${plural(units, 'unit')} · ${plural(deadlines, 'deadline')}`;
}

export function foundText(deadlines: readonly { unit?: string | null }[]): string {
  const units = new Set(deadlines.flatMap((d) => (d.unit ? [d.unit] : [])));
  const found = `Found ${plural(deadlines.length, 'deadline')}`;
  return units.size > 0 ? `${found} across ${plural(units.size, 'unit')}` : found;
}

const WEEK_MS = 7 * 86_400_000;

/** The most future events that start within any seven days. */
export function weeklyClassCount(
  events: readonly Pick<TimetableEvent, 'start'>[],
  now: Date = new Date(),
): number {
  const starts = events
    .map((e) => Date.parse(e.start))
    .filter((t) => !Number.isNaN(t) && t >= now.getTime())
    .sort((a, b) => a - b);
  let best = 0;
  let from = 0;
  for (let to = 0; to < starts.length; to++) {
    while (starts[to] - starts[from] >= WEEK_MS) from++;
    best = Math.max(best, to - from + 1);
  }
  return best;
}

/** A home folder at the front shown as "~", trailing slashes removed. */
export function tildePath(path: string): string {
  if (!path) return '';
  const trimmed = path.replace(/\/+$/, '');
  const home = trimmed.replace(/^\/Users\/[^/]+(?=\/|$)/, '~');
  return home || '/';
}

const relative = new Intl.RelativeTimeFormat('en-AU', { numeric: 'auto' });

function agoText(date: Date, now: Date): string {
  const seconds = Math.max(0, Math.round((now.getTime() - date.getTime()) / 1000));
  if (seconds < 60) return 'just now';
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return relative.format(-minutes, 'minute');
  const hours = Math.round(minutes / 60);
  if (hours < 24) return relative.format(-hours, 'hour');
  return relative.format(-Math.round(hours / 24), 'day');
}

export function syncedAgo(date: Date | null | undefined, now: Date = new Date(), word = 'synced'): string {
  if (!date || Number.isNaN(date.getTime())) return '';
  return `${word} ${agoText(date, now)}`;
}

export function mergedTone(a: ConnectionTone, b: ConnectionTone, merge = true): ConnectionTone {
  if (!merge) return a;
  if (a === 'connected' || b === 'connected') return 'connected';
  if (a === 'attention' || b === 'attention') return 'attention';
  return 'off';
}
