// The voices Vessa can read with and the student's choice of voice and speed, kept in this
// window's local storage. The list is the back end's own, in the same order.
import { readLocal, writeLocal } from '../lib/storage';

export interface VoiceInfo {
  id: string;
  name: string;
  british: boolean;
}

export const voices: readonly VoiceInfo[] = [
  { id: 'vessa', name: 'Vessa', british: true },
  { id: 'af_heart', name: 'Heart (American)', british: false },
  { id: 'bf_emma', name: 'Emma (British)', british: true },
  { id: 'bf_isabella', name: 'Isabella (British)', british: true },
  { id: 'bm_george', name: 'George (British)', british: true },
  { id: 'am_michael', name: 'Michael (American)', british: false },
];

export interface VoicePrefs {
  voice: string;
  speed: number;
}

export const VOICE_PREFS_KEY = 'lumora-voice';
/** The window event that a change of the preferences or of the voice pack fires. */
export const VOICE_CHANGED = 'lumora:voice-changed';

export const defaultVoicePrefs: VoicePrefs = { voice: 'vessa', speed: 1 };
const speedLimits = { min: 0.7, max: 1.4 } as const;

/**
 * The stored preferences, each field falling back to its default when it is not usable. Emma was
 * the default before the persona had a voice of her own: a record without a version that names
 * her moves to Vessa, while Emma chosen since then stays.
 */
export function readVoicePrefs(): VoicePrefs {
  const raw = readLocal(VOICE_PREFS_KEY);
  if (raw === null) return { ...defaultVoicePrefs };
  let stored: unknown;
  try {
    stored = JSON.parse(raw);
  } catch {
    return { ...defaultVoicePrefs };
  }
  if (typeof stored !== 'object' || stored === null) return { ...defaultVoicePrefs };
  const { voice, speed, v } = stored as Record<string, unknown>;
  const known = typeof voice === 'string' && voices.some((x) => x.id === voice);
  const usable = known && (v === 2 || voice !== 'bf_emma');
  const inRange =
    typeof speed === 'number' &&
    Number.isFinite(speed) &&
    speed >= speedLimits.min &&
    speed <= speedLimits.max;
  return {
    voice: usable ? (voice as string) : defaultVoicePrefs.voice,
    speed: inRange ? speed : defaultVoicePrefs.speed,
  };
}

export function announceVoiceChange(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(VOICE_CHANGED));
}

export function saveVoicePrefs(prefs: VoicePrefs): void {
  writeLocal(VOICE_PREFS_KEY, JSON.stringify({ voice: prefs.voice, speed: prefs.speed, v: 2 }));
  announceVoiceChange();
}
