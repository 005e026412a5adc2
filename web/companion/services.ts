// The main window's calls into the companion: where Vessa lives, and its look.
import { invoke, isDesktopApp } from '../bridge';
import type { NotchStatus } from './bridge';

export { onHome, publishAppearance, type NotchStatus } from './bridge';

/** The companion's placement, or nothing outside the desktop app or on any failure. */
export async function notchStatus(): Promise<NotchStatus | undefined> {
  if (!isDesktopApp()) return undefined;
  try {
    return (await invoke<NotchStatus | null>('vessa_notch_status')) ?? undefined;
  } catch {
    return undefined;
  }
}

/** Asks the back end to place Vessa again from the settings; a failure reaches the caller. */
export async function applyVessaHome(): Promise<void> {
  await invoke('vessa_apply_home');
}
