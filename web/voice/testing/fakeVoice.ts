// The voice commands as a test scripts them: sentences cut at ". ", and every synthesis waiting
// until the test answers it with samples (or a failure).
import { installFakeBridge, type FakeBridge } from '../../testing/fakeBridge';

export interface SpeakCall {
  text: string;
  voice: string;
  speed: number;
  answer(samples: number): void;
  fail(message: string): void;
}

export interface FakeVoice {
  bridge: FakeBridge;
  /** Every `voice_speak` so far, in order. */
  readonly speaks: SpeakCall[];
  spoken(): string[];
}

/** Little-endian float bytes of `n` samples whose values count up from 0.5. */
export function sampleBytes(n: number): ArrayBuffer {
  const view = new DataView(new ArrayBuffer(n * 4));
  for (let i = 0; i < n; i++) view.setFloat32(i * 4, 0.5 + i, true);
  return view.buffer;
}

export function installFakeVoice({ ready = true } = {}): FakeVoice {
  const speaks: SpeakCall[] = [];
  const bridge = installFakeBridge({
    voice_status: () => ({ ready, bytes: 340743432, voices: [], sampleRate: 24000 }),
    voice_sentences: (args) =>
      (args as { text: string }).text
        .split(/(?<=\.)\s+/)
        .map((s) => s.trim())
        .filter(Boolean),
    voice_unload: () => null,
    voice_speak: (args) =>
      new Promise((resolve, reject) => {
        const a = args as { text: string; voice: string; speed: number };
        speaks.push({
          ...a,
          answer: (n) => resolve(sampleBytes(n)),
          fail: (message) => reject(new Error(message)),
        });
      }),
  });
  return { bridge, speaks, spoken: () => speaks.map((s) => s.text) };
}
