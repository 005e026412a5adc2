// The few settings and keychain calls the study data needs, through the one reader of the
// settings file; a missing value means the back end's default.

import { invoke } from '../../bridge';
import {
  cleanSettingValue,
  forgetSettingsFile,
  readSettingValue,
  settingsUnavailable,
  writeSettingValue,
} from '../../lib/settingsFile';
import { canvasBaseEvent, defaultCanvasBaseUrl } from '../../platform/canvasHosts';

export type StudySettingKey = 'canvasBaseUrl' | 'canvasTokenExpires' | 'quickModel' | 'deepModel';
export type SecretKey = 'canvas_token' | 'anthropic_api_key';

export const settingsDesktopOnly = settingsUnavailable;

/** The stored value, else the back end's default for the key. */
export const readStudySetting = (key: StudySettingKey): Promise<string | undefined> => readSettingValue(key);

/** Sets the cleaned value, or deletes the key when nothing is left, then saves the file. */
export const writeStudySetting = (key: StudySettingKey, value: string | null | undefined): Promise<void> =>
  writeSettingValue(key, value);

export { cleanSettingValue };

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
export const resetStudySettingsForTests = forgetSettingsFile;
