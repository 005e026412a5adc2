// The web layer's doors to the settings file and the keychain. The back end reads the same
// `settings.json` from disk on every use and cleans each value by the same rule as here.
import { invoke, isDesktopApp } from '../bridge';
import { loadStore } from './store';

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

export const settingsUnavailable = 'Settings is only available in the Lumora desktop app';

export const SecretKeys = [
  'anthropic_api_key',
  'openai_api_key',
  'gemini_api_key',
  'xai_api_key',
  'canvas_token',
] as const;
export type SecretKey = (typeof SecretKeys)[number];

// The back end's white space: Unicode White_Space, which differs from String.prototype.trim
// (U+0085 is space there, U+FEFF is not).
const space = '\\t\\n\\v\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const edges = new RegExp(`^[${space}]+|[${space}]+$`, 'g');

const trim = (text: string) => text.replace(edges, '');

/** A stored or written value as both sides read it: a trimmed string without one pair of quotes, or nothing. */
export function cleanSettingValue(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  let v = trim(value);
  if (v.length >= 2) {
    const first = v[0];
    if ((first === '"' || first === "'") && v[v.length - 1] === first) v = trim(v.slice(1, -1));
  }
  return v === '' ? undefined : v;
}

export function isSettingKey(key: unknown): key is SettingKey {
  return (SettingsKeys as readonly unknown[]).includes(key);
}

const settingsStore = () => loadStore('settings.json');

let defaults: Promise<SettingsRecord> | null = null;

/** The back end's defaults, fetched once per page; a failed fetch is tried again next time. */
export function settingsDefaults(): Promise<SettingsRecord> {
  if (!isDesktopApp()) return Promise.reject(new Error(settingsUnavailable));
  if (!defaults) {
    const fetching = invoke<Record<string, unknown>>('settings_defaults', {}).then((answer) => {
      const record = {} as Record<string, string>;
      for (const key of SettingsKeys) {
        const value = answer?.[key];
        if (typeof value === 'string') record[key] = value;
      }
      return record as SettingsRecord;
    });
    defaults = fetching;
    fetching.catch(() => {
      if (defaults === fetching) defaults = null;
    });
  }
  return defaults;
}

/** Every setting from the store, cleaned, with the default where the store holds nothing usable. */
export async function readSettings(): Promise<SettingsRecord> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  const [fallback, store] = await Promise.all([settingsDefaults(), settingsStore()]);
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
  const store = await settingsStore();
  const cleaned = cleanSettingValue(value);
  if (cleaned === undefined) await store.delete(key);
  else await store.set(key, cleaned);
  await store.save();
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
