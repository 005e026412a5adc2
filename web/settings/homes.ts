// Where Vessa lives on the Mac and how it behaves there, as the settings hold it.
import { words } from '../platform/words';
import { keyHint } from '../platform/keys';

export type VessaHome = 'notch' | 'orb' | 'menubar';
export type VessaHomeSetting = VessaHome | 'auto';

export const vessaHomes: readonly VessaHome[] = ['notch', 'orb', 'menubar'];

export const vessaHomeLabels: Record<VessaHome, string> = {
  notch: 'Notch',
  orb: 'Floating orb',
  menubar: 'Menu bar only',
};

export function normaliseVessaHome(value: unknown): VessaHomeSetting {
  return value === 'notch' || value === 'orb' || value === 'menubar' ? value : 'auto';
}

export type NoNotchHome = 'nothing' | 'pill' | 'orb';

export const noNotchHomes: readonly NoNotchHome[] = ['nothing', 'pill', 'orb'];

export const noNotchHomeLabels: Record<NoNotchHome, string> = {
  nothing: 'Nothing',
  pill: 'Pill',
  orb: 'Orb',
};

export function normaliseNoNotchHome(value: unknown): NoNotchHome {
  return value === 'pill' || value === 'orb' ? value : 'nothing';
}

/** Peeking on hover is on unless the setting is exactly "click". */
export function peekOnHover(value: string | null | undefined): boolean {
  return value !== 'click';
}

/** On when empty or "on"; unlike `isOnValue`, an empty value counts as on. */
export function isSettingOn(value: string | null | undefined): boolean {
  return !value || value === 'on';
}

export function vessaHomeDescription(home: VessaHome, notchOnScreen: boolean, noNotch: NoNotchHome): string {
  if (home === 'orb') return 'Vessa floats over your windows. Drag it to any edge and it stays there.';
  if (home === 'menubar')
    return `Vessa is only in the ${words.menuBar}. Click its icon or press ${keyHint('Mod+Shift+O')} to open it.`;
  if (notchOnScreen)
    return `Vessa sits in the notch and takes no screen. Click it, swipe down on it, or press ${keyHint('Mod+Shift+O')} to open it.`;
  if (noNotch === 'pill')
    return `${words.ThisComputer} has no notch right now, so Vessa is a small pill ${words.pillPlace}.`;
  if (noNotch === 'orb') return `${words.ThisComputer} has no notch right now, so Vessa is the floating orb.`;
  return `${words.ThisComputer} has no notch right now, so Vessa is only in the ${words.menuBar}.`;
}
