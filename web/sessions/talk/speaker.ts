// One voice player bound to one view: what it says now and how loud, for the avatar and captions.
import { createStore } from '../../lib/store';
import { readVoicePrefs, speak, type SpeakOptions, type VoiceStream } from '../../voice';

export interface SpeakerState {
  level: number;
  sentence: string;
}

export interface SpeakerPlayer {
  say(text: string, options?: SpeakOptions): Promise<boolean>;
  stream(options?: SpeakOptions): VoiceStream;
  stop(): void;
  close(): Promise<void> | void;
}

export class Speaker {
  readonly state = createStore<SpeakerState>({ level: 0, sentence: '' });
  private current: VoiceStream | null = null;

  constructor(readonly player: SpeakerPlayer = new speak(readVoicePrefs)) {}

  private set(patch: Partial<SpeakerState>) {
    this.state.set({ ...this.state.get(), ...patch });
  }

  async say(text: string): Promise<boolean> {
    this.set({ sentence: '' });
    const done = await this.player.say(text, {
      onSentence: (sentence) => this.set({ sentence }),
      onLevel: (level) => this.set({ level }),
    });
    this.set({ sentence: '' });
    return done;
  }

  stream(onSentence?: (sentence: string) => void): VoiceStream {
    this.set({ sentence: '' });
    let stream: VoiceStream | null = null;
    const newest = () => stream !== null && stream === this.current;
    stream = this.player.stream({
      onSentence: (sentence) => {
        if (!newest()) return;
        this.set({ sentence });
        onSentence?.(sentence);
      },
      onLevel: (level) => newest() && this.set({ level }),
    });
    this.current = stream;
    const mine = stream;
    void mine.done.then(() => {
      if (this.current === mine) this.set({ sentence: '', level: 0 });
    });
    return stream;
  }

  stop() {
    this.player.stop();
    this.current = null;
    this.set({ sentence: '', level: 0 });
  }

  close() {
    this.stop();
    void this.player.close();
  }
}
