// What the session workspace needs of dictation: availability, who holds the microphone, and a
// start that streams segments until stopped. The desktop form goes through the dictation client,
// the one door to the speech commands; tests hand in their own.
import { micBusyText, speechApi, SpeechStartError } from './dictation';

export interface SpeechSegment {
  id: string;
  text: string;
  final: boolean;
}

export interface SpeechHandlers {
  segment(s: SpeechSegment): void;
  error(code: string): void;
  ended(): void;
}

export interface SessionSpeech {
  availability(): Promise<string>;
  /** The sentence while a recording holds the microphone, else null. */
  micBusy?(): string | null;
  /** Starts dictation without recording audio; answers the stop. */
  start(on: SpeechHandlers): Promise<() => Promise<void>>;
}

export function clientSpeech(api: typeof speechApi = speechApi, busy = micBusyText): SessionSpeech {
  return {
    availability: () => api.availability(),
    micBusy: () => busy('other'),
    async start(on) {
      let handle;
      try {
        handle = await api.start({
          record: null,
          onSegment: (s) => on.segment({ id: s.id, text: s.text, final: s.final }),
          onError: (code) => on.error(code),
          onEnded: () => on.ended(),
        });
      } catch (e) {
        // A refusal carries the back end's code; the workspace words it as a start failure.
        throw e instanceof SpeechStartError ? new Error(e.message) : e;
      }
      return () => handle.stop();
    },
  };
}

export const desktopSpeech: SessionSpeech = clientSpeech();
