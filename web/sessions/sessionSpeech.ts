// What the session workspace needs of dictation: availability, and a start that streams segments
// until stopped. The desktop form speaks to the back end's speech commands directly; tests hand in
// their own.
import { Channel, invoke, isDesktopApp } from '../bridge';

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
  /** Starts dictation without recording audio; answers the stop. */
  start(on: SpeechHandlers): Promise<() => Promise<void>>;
}

type SpeechMessage =
  | { kind: 'segment'; id: string; text: string; final: boolean }
  | { kind: 'error'; error: string }
  | { kind: 'ended' }
  | { kind: 'audio_stopped' };

export const desktopSpeech: SessionSpeech = {
  async availability() {
    if (!isDesktopApp()) return 'not_supported';
    return invoke<string>('speech_availability', {});
  },
  async start(on) {
    const channel = new Channel<SpeechMessage>((m) => {
      if (m.kind === 'segment') on.segment({ id: m.id, text: m.text, final: m.final });
      else if (m.kind === 'error') on.error(m.error);
      else if (m.kind === 'ended') {
        channel.close();
        on.ended();
      }
    });
    let started: { session: number };
    try {
      started = await invoke<{ session: number }>('speech_start', { onEvent: channel });
    } catch (e) {
      channel.close();
      throw e;
    }
    return async () => {
      await invoke('speech_stop', { session: started.session }).catch(() => undefined);
    };
  },
};
