// Thin wrappers of the back end's voice commands. Outside the desktop app nothing can speak, so
// each answers what a page needs to show that instead.
import { invoke, isDesktopApp } from '../bridge';
import { voices, type VoiceInfo, type VoicePrefs } from './voices';

export interface VoiceStatus {
  ready: boolean;
  bytes: number;
  voices: VoiceInfo[];
  sampleRate: number;
}

/** The voice's sample format: one channel of 32-bit floats at this rate. */
export const SAMPLE_RATE = 24000;

export async function voiceStatus(): Promise<VoiceStatus> {
  if (isDesktopApp()) return invoke<VoiceStatus>('voice_status');
  return { ready: false, bytes: 340000000, voices: voices.map((v) => ({ ...v })), sampleRate: SAMPLE_RATE };
}

/** Frees the back end's voice engine; a failure only means it stays loaded a while longer. */
export async function voiceUnload(): Promise<void> {
  if (!isDesktopApp()) return;
  try {
    await invoke('voice_unload');
  } catch {
    // the next unload or the end of the app frees it
  }
}

/** The text cut into the sentences the voice speaks one at a time. */
export async function voiceSentences(text: string): Promise<string[]> {
  if (isDesktopApp()) return invoke<string[]>('voice_sentences', { text });
  return text
    .replace(/[*_`#>]/g, '')
    .split(/(?<=[.!?])\s+/)
    .map((s) => s.trim())
    .filter((s) => s !== '');
}

/** The samples of one sentence in the given voice and speed (none when there is nothing to say). */
export async function voiceSpeak(text: string, prefs: VoicePrefs): Promise<Float32Array> {
  const answer = await invoke<ArrayBuffer | ArrayBufferView>('voice_speak', {
    text,
    voice: prefs.voice,
    speed: prefs.speed,
  });
  return samplesOf(answer);
}

/** Raw little-endian float bytes as samples; a trailing partial sample is dropped. */
export function samplesOf(bytes: ArrayBuffer | ArrayBufferView | null | undefined): Float32Array {
  if (!bytes) return new Float32Array(0);
  const view = ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
  const count = Math.floor(view.byteLength / 4);
  const data = new DataView(view.buffer, view.byteOffset, count * 4);
  const out = new Float32Array(count);
  for (let i = 0; i < count; i++) out[i] = data.getFloat32(i * 4, true);
  return out;
}
