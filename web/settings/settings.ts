// The web layer's doors to the settings file and the keychain. The back end reads the same
// `settings.json` from disk on every use and cleans each value by the same rule as here.
import { invoke, isDesktopApp } from '../bridge';
import {
  cleanSettingValue,
  settingsDefaultsAnswer,
  settingsFile,
  settingsUnavailable,
  writeSettingValue,
} from '../lib/settingsFile';

export { cleanSettingValue, settingsUnavailable };

export { isDesktopApp };

/** Every key the web layer may write, in the order of the read. */
export const SettingsKeys = [
  'vaultPath',
  'vaultInclude',
  'canvasBaseUrl',
  'quickModel',
  'deepModel',
  'floatingOrb',
  'vessaLook',
  'vessaAccent',
  'vessaNotify',
  'vessaQuietFrom',
  'vessaQuietTo',
  'vessaCitation',
  'vessaHome',
  'vessaNoNotch',
  'vessaPeek',
  'vessaSneak',
  'canvasTokenExpires',
  'macWidgets',
  'recordingAudioDays',
] as const;

export type SettingKey = (typeof SettingsKeys)[number];

/** Every setting as the back end's defaults give it; the notes folder may have no default. */
export type SettingsRecord = Record<Exclude<SettingKey, 'vaultPath'>, string> & { vaultPath?: string };

export const SecretKeys = [
  'anthropic_api_key',
  'openai_api_key',
  'gemini_api_key',
  'xai_api_key',
  'canvas_token',
] as const;
export type SecretKey = (typeof SecretKeys)[number];

export function isSettingKey(key: unknown): key is SettingKey {
  return (SettingsKeys as readonly unknown[]).includes(key);
}

/** The back end's defaults, fetched once per page; a failed fetch is tried again next time. */
export async function settingsDefaults(): Promise<SettingsRecord> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  const answer = await settingsDefaultsAnswer();
  const record = {} as Record<string, string>;
  for (const key of SettingsKeys) {
    const value = answer?.[key];
    if (typeof value === 'string') record[key] = value;
  }
  return record as SettingsRecord;
}

/** Every setting from the store, cleaned, with the default where the store holds nothing usable. */
export async function readSettings(): Promise<SettingsRecord> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  const [fallback, store] = await Promise.all([settingsDefaults(), settingsFile()]);
  const stored = await Promise.all(SettingsKeys.map((key) => store.get<unknown>(key)));
  const record: Partial<Record<SettingKey, string>> = {};
  SettingsKeys.forEach((key, i) => {
    const value = cleanSettingValue(stored[i]) ?? fallback[key];
    if (value !== undefined) record[key] = value;
  });
  return record as SettingsRecord;
}

/** Sets one setting, or deletes it when the cleaned value is nothing, and saves the file. */
export async function writeSetting(key: SettingKey, value: string | null | undefined): Promise<void> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  if (!isSettingKey(key)) throw new Error(`Unknown setting ${String(key)}`);
  await writeSettingValue(key, value);
}

/** True only for exactly "on". */
export function isOnValue(value: string | null | undefined): boolean {
  return value === 'on';
}

/** The same rule as `isOnValue`; some callers know it by this name. */
export const isOnValueAlt = isOnValue;

export function secretExists(key: SecretKey): Promise<boolean> {
  return invoke<boolean>('secret_exists', { key });
}

export async function secretSet(key: SecretKey, value: string): Promise<void> {
  await invoke('secret_set', { key, value });
}

export async function secretDelete(key: SecretKey): Promise<void> {
  await invoke('secret_delete', { key });
}
