// The settings file `settings.json`: the shell's key-value store, which the back end reads from
// disk on every use. One handle per store file, the back end's defaults fetched once, and the one
// rule by which both sides clean a value.
import { invoke, isDesktopApp, store } from '../bridge';

export const settingsUnavailable = 'Settings is only available in the Lumora desktop app';

const held = new Map<string, Promise<store.Store>>();

/**
 * Opens a store file once per page; a failed opening is forgotten so the next call tries again.
 * Saving is explicit, so a value reaches the disk (and the back end) only once `save` finished.
 */
export function loadStore(name: string, options: store.StoreOptions = {}): Promise<store.Store> {
  let opening = held.get(name);
  if (!opening) {
    const started = store.load(name, { ...options, autoSave: false });
    held.set(name, started);
    started.catch(() => {
      if (held.get(name) === started) held.delete(name);
    });
    opening = started;
  }
  return opening;
}

export const settingsFile = () => loadStore('settings.json');

let defaults: Promise<Record<string, unknown>> | null = null;

/** The back end's defaults as it answers them, fetched once per page; a failed fetch is forgotten. */
export function settingsDefaultsAnswer(): Promise<Record<string, unknown>> {
  if (!defaults) {
    const fetching = invoke<Record<string, unknown>>('settings_defaults', {});
    defaults = fetching;
    fetching.catch(() => {
      if (defaults === fetching) defaults = null;
    });
  }
  return defaults;
}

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

/** The stored value of one key, else the back end's default for it. */
export async function readSettingValue(key: string): Promise<string | undefined> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  const [file, fallback] = await Promise.all([settingsFile(), settingsDefaultsAnswer()]);
  const stored = cleanSettingValue(await file.get<unknown>(key));
  if (stored !== undefined) return stored;
  const given = fallback?.[key];
  return typeof given === 'string' && given !== '' ? given : undefined;
}

/** Sets the cleaned value, or deletes the key when nothing is left, then saves the file. */
export async function writeSettingValue(key: string, value: string | null | undefined): Promise<void> {
  if (!isDesktopApp()) throw new Error(settingsUnavailable);
  const file = await settingsFile();
  const cleaned = cleanSettingValue(value);
  if (cleaned === undefined) await file.delete(key);
  else await file.set(key, cleaned);
  await file.save();
}

/** Forgets the held settings handle and defaults; tests start each page afresh. */
export function forgetSettingsFile(): void {
  held.delete('settings.json');
  defaults = null;
}
