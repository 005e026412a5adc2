// Theme and atmosphere live in local storage and in `theme.json`. Local storage is written first
// and read as the fallback, because the boot script paints from it before the store can answer.
import { isDesktopApp } from '../bridge';
import { readLocal, writeLocal } from '../lib/storage';
import { loadStore } from '../lib/settingsFile';

export const themes = ['light', 'dark', 'system'] as const;
export type Theme = (typeof themes)[number];
export type ResolvedTheme = 'light' | 'dark';

export const themeLabels: Record<Theme, string> = { light: 'Light', dark: 'Dark', system: 'System' };

export const atmospheres = ['crimson', 'navy', 'forest', 'dusk', 'off'] as const;
export type Atmosphere = (typeof atmospheres)[number];

export const atmosphereLabels: Record<Atmosphere, string> = {
  crimson: 'Crimson',
  navy: 'Navy',
  forest: 'Forest',
  dusk: 'Dusk',
  off: 'Off',
};

export const defaultAtmosphere: Atmosphere = 'crimson';

export const themeStorageKey = 'lumora-theme';
export const atmosphereStorageKey = 'lumora-atmosphere';
export const darkSchemeQuery = '(prefers-color-scheme: dark)';

const themeStore = () => loadStore('theme.json');

const isOneOf =
  <T extends string>(ids: readonly T[]) =>
  (value: unknown): value is T =>
    typeof value === 'string' && (ids as readonly string[]).includes(value);

export const isTheme = isOneOf(themes);
export const isAtmosphere = isOneOf(atmospheres);

function readChoice<T extends string>(key: string, valid: (v: unknown) => v is T): T | undefined {
  const value = readLocal(key);
  return valid(value) ? value : undefined;
}

async function loadChoice<T extends string>(
  key: 'theme' | 'atmosphere',
  storageKey: string,
  valid: (v: unknown) => v is T,
): Promise<T | undefined> {
  const local = () => readChoice(storageKey, valid);
  if (!isDesktopApp()) return local();
  try {
    const stored = await (await themeStore()).get<unknown>(key);
    return valid(stored) ? stored : local();
  } catch {
    return local();
  }
}

/** Writes local storage, then the store; rejects when the store would not take it. */
async function saveChoice(key: 'theme' | 'atmosphere', storageKey: string, value: string): Promise<void> {
  writeLocal(storageKey, value);
  if (!isDesktopApp()) return;
  const store = await themeStore();
  await store.set(key, value);
  await store.save();
}

export const readStoredTheme = () => readChoice(themeStorageKey, isTheme);
export const readStoredAtmosphere = () => readChoice(atmosphereStorageKey, isAtmosphere);

export const loadTheme = () => loadChoice('theme', themeStorageKey, isTheme);
export const loadAtmosphere = () => loadChoice('atmosphere', atmosphereStorageKey, isAtmosphere);

// Local storage already holds the theme when the store fails, and paints it on the next start.
export const saveTheme = (theme: Theme) => saveChoice('theme', themeStorageKey, theme).catch(() => {});
export const saveAtmosphere = (atmosphere: Atmosphere) =>
  saveChoice('atmosphere', atmosphereStorageKey, atmosphere);

/** Writes local storage only: the page adopted what the store holds, so the next start paints it. */
export function rememberThemeLocally(theme: Theme): void {
  writeLocal(themeStorageKey, theme);
}

export function rememberAtmosphereLocally(atmosphere: Atmosphere): void {
  writeLocal(atmosphereStorageKey, atmosphere);
}

/** Light or dark on the document root; none for system, so the style sheets follow the system. */
export function applyThemeAttribute(theme: Theme, root: HTMLElement = document.documentElement): void {
  if (theme === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', theme);
}

export function systemScheme(): ResolvedTheme {
  try {
    return window.matchMedia(darkSchemeQuery).matches ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}
