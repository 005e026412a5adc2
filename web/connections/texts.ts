// Small texts and outside calls the connection rows share.

import { invoke, isDesktopApp } from '../bridge';
import { timeAgo as timeSince } from '../calendar/calendarRules';

/** "just now", "<n> min ago", "<n> h ago", "yesterday", "<n> days ago"; nothing for a missing date. */
export function timeAgo(date: Date | string | null | undefined, now: Date = new Date()): string {
  const at = typeof date === 'string' ? new Date(date) : date;
  if (!at || Number.isNaN(at.getTime())) return '';
  return timeSince(at, now);
}

/** Posts a notice through the companion, which shows each id once and keeps quiet hours. */
export async function postVessaNotice(
  notice: { id: string; title: string; body: string },
  now: Date = new Date(),
): Promise<boolean> {
  if (!isDesktopApp()) return false;
  try {
    await invoke('vessa_notify', { ...notice, now: now.getHours() * 60 + now.getMinutes() });
    return true;
  } catch {
    return false;
  }
}
