// Small texts and outside calls the connection rows share.

import { invoke, isDesktopApp } from '../bridge';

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
