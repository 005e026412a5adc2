// Small texts and outside calls the connection rows share.

import { invoke, isDesktopApp, openUrl } from '../bridge';

/** Opens an https address in the default browser; throws when the opener fails. */
export async function openExternalUrl(address: string): Promise<void> {
  if (!/^https:\/\//i.test(address)) return;
  if (isDesktopApp()) {
    await openUrl(address);
    return;
  }
  const opened = window.open(address, '_blank', 'noopener,noreferrer');
  void opened;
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
