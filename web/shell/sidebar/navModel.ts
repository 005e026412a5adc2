// The sidebar's fixed tables and layout rules: navigation items, the page materials, and how many
// units fit the rail.
import type { IconMotionName } from '../../ui/iconMotions';
import { daysBetween, monthShort, sameDay, weekdayShort } from '../../study/terms/dates';
import { isAtOrBelow, trimPath, type SessionStream } from '../paths';
import type { NextUp } from '../contracts/sessions';

export type NavGroupId = 'plan' | 'study';

export interface NavItem {
  id: IconMotionName & string;
  label: string;
  path: string;
  group: NavGroupId;
}

export const navItems: readonly NavItem[] = [
  { id: 'today', label: 'Today', path: '/today', group: 'plan' },
  { id: 'calendar', label: 'Calendar', path: '/calendar', group: 'plan' },
  { id: 'deadlines', label: 'Deadlines', path: '/deadlines', group: 'plan' },
  { id: 'study', label: 'Study', path: '/study', group: 'study' },
  { id: 'units', label: 'Units', path: '/units', group: 'study' },
  { id: 'revise', label: 'Revise', path: '/revise', group: 'study' },
  { id: 'brain', label: 'Brain', path: '/brain', group: 'study' },
];

export const navGroups: readonly { id: NavGroupId; label: string }[] = [
  { id: 'plan', label: 'Plan' },
  { id: 'study', label: 'Learn' },
];

export const vessaNavItem = { id: 'vessa', label: 'Vessa', path: '/vessa' } as const;

export const navBadgeLabels: Readonly<Record<string, string>> = {
  deadlines: 'due in the next 7 days',
  revise: 'cards due',
};

export type PageMaterial = 'bleed' | 'reading' | 'full';

export function pageMaterial(location: string): PageMaterial {
  const path = trimPath(location);
  if (path === '/vessa') return 'bleed';
  if (path === '/today' || path === '/revise' || isAtOrBelow(path, '/settings')) return 'reading';
  return 'full';
}

/** An item is active on its path and below it; Units steps aside on a unit's own pages. */
export function isNavActive(path: string, itemPath: string, unitCodes: readonly string[] = []): boolean {
  if (!isAtOrBelow(path, itemPath)) return false;
  if (itemPath === '/units') return !unitCodes.some((c) => isAtOrBelow(path, `/units/${c.toUpperCase()}`));
  return true;
}

export const sidebarUnitMetrics = {
  head: 33,
  bareHead: 9,
  railHead: 15,
  row: 32,
  rowGap: 2,
  spacer: 12,
  badge: 28,
  badgeGap: 4,
  stripPad: 4,
} as const;

const m = sidebarUnitMetrics;
const rowsHeight = (k: number) => m.row * k + m.rowGap * Math.max(0, k - 1);
const stripsHeight = (k: number) => m.stripPad + m.badge * k + m.badgeGap * Math.max(0, k - 1);

export interface UnitLayout {
  layout: 'rows' | 'badges';
  label: boolean;
  shown: number;
  left: number;
  spacer: boolean;
}

/** Badges per strip: as many 28-pixel badges with 4-pixel gaps as fit the width less 8, at least 1. */
export function badgesPerStrip(width: number | null): number {
  const w = width ?? 196;
  return Math.max(1, Math.floor((w - 8 + m.badgeGap) / (m.badge + m.badgeGap)));
}

function largest(limit: number, fits: (k: number) => boolean): number {
  let k = 0;
  while (k + 1 <= limit && fits(k + 1)) k++;
  return k;
}

const nothing = (layout: UnitLayout['layout']): UnitLayout => ({
  layout,
  label: false,
  shown: 0,
  left: 0,
  spacer: false,
});

/**
 * How the units list fits its height: all rows, a strip of badges, or as many as fit with the rest
 * behind a "+n" item.
 */
export function sidebarUnitLayout(
  n: number,
  h: number | null,
  labelWanted: boolean,
  perStrip: number,
): UnitLayout {
  if (h === null || n === 0) return { layout: 'rows', label: labelWanted, shown: n, left: 0, spacer: true };
  if (!labelWanted) {
    if (m.railHead + rowsHeight(n) + m.spacer <= h)
      return { layout: 'rows', label: false, shown: n, left: 0, spacer: true };
    const k = largest(n, (j) => m.railHead + rowsHeight(j) <= h);
    if (k === 0) return nothing('rows');
    return { layout: 'rows', label: false, shown: k - 1, left: n - k + 1, spacer: false };
  }
  if (m.head + rowsHeight(n) + m.spacer <= h)
    return { layout: 'rows', label: true, shown: n, left: 0, spacer: true };
  const p = Math.max(1, perStrip);
  const a = Math.ceil(n / p);
  if (m.head + stripsHeight(a) <= h)
    return { layout: 'badges', label: true, shown: n, left: 0, spacer: false };
  if (m.bareHead + stripsHeight(a) <= h)
    return { layout: 'badges', label: false, shown: n, left: 0, spacer: false };
  const o = largest(a - 1, (j) => m.bareHead + stripsHeight(j) <= h);
  if (o === 0) return nothing('badges');
  const shown = Math.max(0, o * p - 1);
  return { layout: 'badges', label: false, shown, left: n - shown, spacer: false };
}

/** "today", the weekday within six days, else weekday, day and month. */
export function sidebarDay(at: Date, now: Date): string {
  if (sameDay(at, now)) return 'today';
  const days = daysBetween(now, at);
  if (days > 0 && days <= 6) return weekdayShort[at.getDay()];
  return `${weekdayShort[at.getDay()]} ${at.getDate()} ${monthShort[at.getMonth()]}`;
}

/** "9am", "2:30pm". */
export function clockTime(at: Date): string {
  const h = at.getHours();
  const mins = at.getMinutes();
  const hour = h % 12 === 0 ? 12 : h % 12;
  return `${hour}${mins ? `:${String(mins).padStart(2, '0')}` : ''}${h < 12 ? 'am' : 'pm'}`;
}

/** What a class is called in a unit row: its stream, else its cleaned title, else "Class". */
export function classKind(title: string, unit: string, stream: SessionStream | null | undefined): string {
  if (stream === 'lecture') return 'Lecture';
  if (stream === 'tutorial') return 'Tutorial';
  const code = unit.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const cleaned = (code ? title.replace(new RegExp(code, 'gi'), '') : title).replace(
    /^[\s,:-]+|[\s,:-]+$/g,
    '',
  );
  return cleaned || 'Class';
}

/** The line under a unit's code: its next assessment or class. */
export function nextUpText(
  next: NextUp | null | undefined,
  now: Date,
  streamOf: (title: string) => SessionStream | null | undefined = () => null,
): string | null {
  if (!next) return null;
  if (next.kind === 'assessment')
    return `${next.title} · ${next.overdue ? 'overdue' : sidebarDay(next.at, now)}`;
  const kind = classKind(next.title, next.unit, streamOf(next.title));
  const day = sameDay(next.at, now) ? null : sidebarDay(next.at, now);
  return [kind, day, clockTime(next.at)].filter(Boolean).join(' ');
}
