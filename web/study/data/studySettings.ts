// The few settings and keychain calls the study data needs. The settings file is the shell's
// key-value store `settings.json`, which the back end reads from disk on every use; values are
// written as plain trimmed strings and a missing value means the back end's default.

import { invoke, isDesktopApp, store } from '../../bridge';
import { canvasBaseEvent, defaultCanvasBaseUrl } from '../../platform/canvasHosts';

export type StudySettingKey = 'canvasBaseUrl' | 'canvasTokenExpires' | 'quickModel' | 'deepModel';
export type SecretKey = 'canvas_token' | 'anthropic_api_key';

export const settingsDesktopOnly = 'Settings is only available in the Lumora desktop app';

let opening: Promise<store.Store> | null = null;
let defaults: Promise<Record<string, unknown>> | null = null;

/** One handle per page; a failed opening is forgotten so the next call tries again. */
function settingsStore(): Promise<store.Store> {
  if (!opening) {
    opening = store.load('settings.json', { autoSave: false });
    opening.catch(() => {
      opening = null;
    });
  }
  return opening;
}

/** The back end's defaults, fetched once per page; a failed fetch is forgotten. */
function settingsDefaults(): Promise<Record<string, unknown>> {
  if (!defaults) {
    defaults = invoke<Record<string, unknown>>('settings_defaults', {});
    defaults.catch(() => {
      defaults = null;
    });
  }
  return defaults;
}

/** Trimmed, one pair of matching quotes removed; anything else that is empty counts as missing. */
export function cleanSettingValue(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  let text = value.trim();
  if (text.length >= 2) {
    const first = text[0];
    if ((first === '"' || first === "'") && text.endsWith(first)) text = text.slice(1, -1).trim();
  }
  return text === '' ? undefined : text;
}

/** The stored value, else the back end's default for the key. */
export async function readStudySetting(key: StudySettingKey): Promise<string | undefined> {
  if (!isDesktopApp()) throw new Error(settingsDesktopOnly);
  const [handle, fallback] = await Promise.all([settingsStore(), settingsDefaults()]);
  const stored = cleanSettingValue(await handle.get<unknown>(key));
  if (stored !== undefined) return stored;
  const given = fallback?.[key];
  return typeof given === 'string' && given !== '' ? given : undefined;
}

/** Sets the cleaned value, or deletes the key when nothing is left, then saves the file. */
export async function writeStudySetting(
  key: StudySettingKey,
  value: string | null | undefined,
): Promise<void> {
  if (!isDesktopApp()) throw new Error(settingsDesktopOnly);
  const handle = await settingsStore();
  const clean = cleanSettingValue(value);
  if (clean === undefined) await handle.delete(key);
  else await handle.set(key, clean);
  await handle.save();
}

/** The learning platform's site: the setting, else the default university's. */
export async function readCanvasBaseUrl(): Promise<string> {
  try {
    return (await readStudySetting('canvasBaseUrl')) ?? defaultCanvasBaseUrl;
  } catch {
    return defaultCanvasBaseUrl;
  }
}

/** Tells the page's listeners that the site address was saved. */
export function announceCanvasBase(): void {
  window.dispatchEvent(new Event(canvasBaseEvent));
}

/** A failure counts as no. */
export async function secretExists(key: SecretKey): Promise<boolean> {
  try {
    return (await invoke<boolean>('secret_exists', { key })) === true;
  } catch {
    return false;
  }
}

export async function secretSet(key: SecretKey, value: string): Promise<void> {
  await invoke('secret_set', { key, value });
}

export async function secretDelete(key: SecretKey): Promise<void> {
  await invoke('secret_delete', { key });
}

/** Forgets the held store handle; tests start each page afresh. */
export function resetStudySettingsForTests(): void {
  opening = null;
  defaults = null;
}
