// The shared ear of the spoken modes: dictation becomes one finished utterance once the words
// have stood still for the quiet time.
import { createStore } from '../../lib/store';
import {
  micBusyText,
  speechApi,
  type Availability,
  type DictationHandle,
  type DictationOptions,
  type Segment,
} from '../dictation';
import { micCouldNotStart } from './talkLoop';
import { micDeniedText, micStoppedTalkText } from './texts';

export interface EarState {
  availability: Availability | null;
  listening: boolean;
  heard: string;
  error: string | null;
}

export interface EarDictation {
  availability(): Promise<Availability>;
  start(options: DictationOptions): Promise<DictationHandle>;
}

export type EarDone = (text: string, startedAt: number, endedAt: number) => void;

export const earPollMs = 150;

export class Ear {
  readonly state = createStore<EarState>({ availability: null, listening: false, heard: '', error: null });
  private finals = new Map<string, string>();
  private partial: { id: string; text: string } | null = null;
  private startedAt = 0;
  private lastChange = 0;
  private handle: DictationHandle | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private run = 0;

  constructor(
    public onDone: EarDone,
    public quietMs = 2000,
    private readonly dictation: EarDictation = speechApi,
    private readonly clock: () => number = Date.now,
  ) {}

  private set(patch: Partial<EarState>) {
    this.state.set({ ...this.state.get(), ...patch });
  }

  async askAvailability(): Promise<void> {
    let availability: Availability;
    try {
      availability = await this.dictation.availability();
    } catch {
      availability = 'not_supported';
    }
    this.set({ availability });
  }

  private heardText(): string {
    const parts = [...this.finals.values()];
    if (this.partial) parts.push(this.partial.text);
    return parts.join(' ').replace(/\s+/g, ' ').trim();
  }

  async listen(): Promise<void> {
    if (this.state.get().listening || this.handle) return;
    const busy = micBusyText('other');
    if (busy) {
      this.set({ error: busy });
      return;
    }
    const run = ++this.run;
    this.finals = new Map();
    this.partial = null;
    this.startedAt = this.clock();
    this.lastChange = this.startedAt;
    this.set({ heard: '', error: null, listening: true });
    try {
      const handle = await this.dictation.start({
        locale: 'en-AU',
        onSegment: (s) => run === this.run && this.onSegment(s),
        onError: (code) => {
          if (run !== this.run) return;
          this.stop();
          this.set({ error: code === 'permission_denied' ? micDeniedText : micStoppedTalkText });
        },
      });
      if (run !== this.run) {
        void handle.stop().catch(() => {});
        return;
      }
      this.handle = handle;
    } catch (e) {
      if (run !== this.run) return;
      this.set({ listening: false, error: micCouldNotStart(e instanceof Error ? e.message : String(e)) });
      return;
    }
    this.timer = setInterval(() => this.poll(), earPollMs);
  }

  private onSegment(s: Segment) {
    if (s.final) {
      this.finals.set(s.id, s.text);
      if (this.partial?.id === s.id) this.partial = null;
    } else {
      this.partial = { id: s.id, text: s.text };
    }
    const heard = this.heardText();
    if (heard !== this.state.get().heard) {
      this.lastChange = this.clock();
      this.set({ heard });
    }
  }

  private poll() {
    const heard = this.heardText();
    if (heard && this.clock() - this.lastChange > this.quietMs) this.done();
  }

  /** Hands over what was heard now, without waiting for the quiet time. */
  done() {
    const text = this.heardText();
    const startedAt = this.startedAt;
    this.stop();
    this.set({ heard: '' });
    if (text) this.onDone(text, startedAt, this.clock());
  }

  private stop() {
    this.run++;
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.finals = new Map();
    this.partial = null;
    const handle = this.handle;
    this.handle = null;
    void handle?.stop().catch(() => {});
    this.set({ listening: false });
  }

  /** Forgets everything without handing anything over. */
  close() {
    this.stop();
    this.set({ heard: '', error: null });
  }
}

/** Listens for one utterance; when the ear is closed first the promise is simply never kept. */
export function hearOnce(ear: Ear, quietMs: number): Promise<string> {
  return new Promise((resolve) => {
    ear.quietMs = quietMs;
    ear.onDone = (text) => resolve(text);
    void ear.listen();
  });
}
