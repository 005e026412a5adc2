// The main window's calls into the companion: where Vessa lives, and its look.
import { emit, invoke, isDesktopApp, listen } from '../bridge';

export interface NotchStatus {
  home: 'orb' | 'menubar' | 'notch';
  placement: unknown;
  /** Whether a display with a notch is on screen. */
  notch: boolean;
  offer: unknown;
  docked: unknown;
}

/** The companion's placement, or nothing outside the desktop app or on any failure. */
export async function notchStatus(): Promise<NotchStatus | undefined> {
  if (!isDesktopApp()) return undefined;
  try {
    return (await invoke<NotchStatus | null>('vessa_notch_status')) ?? undefined;
  } catch {
    return undefined;
  }
}

/** Follows changes of Vessa's home; answers the function that stops. */
export async function onHome(handler: (status: NotchStatus) => void): Promise<() => void> {
  if (!isDesktopApp()) return () => {};
  return listen<NotchStatus>('vessa://home', (e) => handler(e.payload));
}

/** Asks the back end to place Vessa again from the settings. */
export async function applyVessaHome(): Promise<void> {
  await invoke('vessa_apply_home');
}

/** Tells every window Vessa's look and accent. */
export async function publishAppearance(appearance: { look: string; accent: string }): Promise<void> {
  if (!isDesktopApp()) return;
  await emit('vessa://appearance', appearance);
}
