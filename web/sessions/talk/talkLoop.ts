// The hands-free conversation: dictation in, a host's answer out through the voice, sentence by
// sentence while it is still being written, and the student free to talk over the voice. Stale
// work (an old stream, an old retry) is recognised by identity, never by locks.
import { createStore } from '../../lib/store';
import {
  micBusyText,
  speechApi,
  type DictationHandle,
  type DictationOptions,
  type Segment,
} from '../dictation';
import type { SpeakOptions, VoiceStream } from '../../voice';
import { bargeInScore, isBargeIn, type BargeInScore } from './bargeIn';
import { SpeechFeeder, speechChunk, speechTextOf } from './speechText';
import { micDeniedText } from './texts';

export type TalkPhase = 'off' | 'listening' | 'thinking' | 'speaking';

export interface TalkState {
  phase: TalkPhase;
  heard: string;
  sentence: string;
  reply: string;
  level: number;
  error: string | null;
  made: string | null;
}

export interface AnswerProgress {
  text: string;
  done: boolean;
  failed?: string | null;
  made?: string | null;
  cutOff?: string | null;
}

export interface AnswerSource {
  ask(question: string): boolean | void | Promise<boolean | void>;
  answerTo(question: string): AnswerProgress | null;
  cancel(): void;
}

export interface TalkPlayer {
  stream(options?: SpeakOptions): VoiceStream;
  stop(): void;
  close(): Promise<void> | void;
}

export interface TalkDictation {
  start(options: DictationOptions): Promise<DictationHandle>;
}

export const talkTiming = {
  tickMs: 120,
  turnEndMs: 1100,
  echoMs: 1500,
  retryMs: 400,
  retries: 5,
} as const;

export const stillBusyText = 'Vessa is still on the last question. Ask again in a moment.';
export const micStoppedSpeakText = 'The microphone stopped. Press Speak to start again.';
export const micCouldNotStart = (message: string) => `The microphone could not start: ${message}`;

const initial: TalkState = {
  phase: 'off',
  heard: '',
  sentence: '',
  reply: '',
  level: 0,
  error: null,
  made: null,
};

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();

export class TalkLoop {
  private readonly store = createStore<TalkState>(initial);
  private segments = new Map<string, string>();
  private finals = new Set<string>();
  private used = new Map<string, number>();
  private lastChange = 0;
  private startedInEcho = false;
  private voiceText = '';
  private quietSince = 0;
  private asked: string | null = null;
  private unanswered: string | null = null;
  private stream: VoiceStream | null = null;
  private feeder: SpeechFeeder | null = null;
  private cutOff: string | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private starting = false;
  private handle: DictationHandle | null = null;

  constructor(
    private source: AnswerSource,
    private readonly player: TalkPlayer,
    private readonly dictation: TalkDictation = speechApi,
    private readonly clock: () => number = Date.now,
  ) {}

  readonly subscribe = (listener: () => void) => this.store.subscribe(listener);
  readonly get = () => this.store.get();

  get phase(): TalkPhase {
    return this.store.get().phase;
  }

  private set(patch: Partial<TalkState>) {
    this.store.set({ ...this.store.get(), ...patch });
  }

  setSource(source: AnswerSource) {
    this.source = source;
  }

  async start(): Promise<void> {
    if (this.phase !== 'off' || this.starting) return;
    const busy = micBusyText('other');
    if (busy) {
      this.set({ error: busy });
      return;
    }
    this.starting = true;
    this.segments = new Map();
    this.finals = new Set();
    this.used = new Map();
    this.asked = null;
    this.unanswered = null;
    this.store.set({ ...initial });
    try {
      this.handle = await this.dictation.start({
        locale: 'en-AU',
        onSegment: (s) => this.onSegment(s),
        onError: (code) => {
          this.end();
          this.set({ error: code === 'permission_denied' ? micDeniedText : micStoppedSpeakText });
        },
      });
    } catch (e) {
      this.set({ error: micCouldNotStart(e instanceof Error ? e.message : String(e)) });
      return;
    } finally {
      this.starting = false;
    }
    this.quietSince = this.clock() - talkTiming.echoMs;
    this.set({ phase: 'listening' });
    this.timer = setInterval(() => this.tick(), talkTiming.tickMs);
  }

  private utterance(): string {
    const words: string[] = [];
    for (const [id, text] of this.segments) {
      words.push(
        ...text
          .split(/\s+/)
          .filter((w) => w !== '')
          .slice(this.used.get(id) ?? 0),
      );
    }
    return words.join(' ');
  }

  private consume() {
    for (const [id, text] of [...this.segments]) {
      if (this.finals.has(id)) {
        this.segments.delete(id);
        this.finals.delete(id);
        this.used.delete(id);
      } else {
        this.used.set(id, text.split(/\s+/).filter((w) => w !== '').length);
      }
    }
  }

  private inEcho() {
    return this.phase === 'speaking' || this.clock() - this.quietSince < talkTiming.echoMs;
  }

  private score(utterance: string): BargeInScore {
    return bargeInScore(utterance, this.startedInEcho ? this.voiceText : '');
  }

  private onSegment(segment: Segment) {
    if (this.phase === 'off') return;
    const wasEmpty = this.utterance() === '';
    this.segments.set(segment.id, segment.text);
    if (segment.final) this.finals.add(segment.id);
    const utterance = this.utterance();
    if (!utterance) return;
    if (wasEmpty) this.startedInEcho = this.inEcho();
    this.lastChange = this.clock();
    if (this.phase === 'speaking') {
      const s = bargeInScore(utterance, this.voiceText);
      if (isBargeIn(s)) {
        this.cutIn();
        this.set({ heard: s.mine });
      }
      return;
    }
    const s = this.score(utterance);
    if (this.phase === 'thinking' && isBargeIn(s)) this.cancelThinking();
    this.set({ heard: s.mine });
  }

  private tick() {
    const utterance = this.utterance();
    if (!utterance || this.clock() - this.lastChange < talkTiming.turnEndMs) return;
    if (this.phase === 'speaking') {
      this.consume();
      return;
    }
    const s = this.score(utterance);
    this.consume();
    this.set({ heard: '' });
    if (!s.mine) return;
    if (this.phase === 'thinking') {
      if (!isBargeIn(s)) return;
      this.cancelThinking();
    }
    const question = this.unanswered ? `${this.unanswered} ${s.mine}` : s.mine;
    this.unanswered = null;
    void this.ask(question, 0);
  }

  private async ask(question: string, attempt: number): Promise<void> {
    this.asked = question;
    this.voiceText = '';
    this.cutOff = null;
    this.dropStream();
    this.set({ phase: 'thinking', sentence: '', reply: '', error: null });
    let answer: unknown;
    try {
      answer = await this.source.ask(question);
    } catch (e) {
      answer = undefined;
      if (this.asked === question && this.phase === 'thinking') {
        this.asked = null;
        this.set({ phase: 'listening', error: e instanceof Error ? e.message : String(e) });
      }
      return;
    }
    if (answer !== false || this.asked !== question || this.phase !== 'thinking') return;
    if (attempt >= talkTiming.retries) {
      this.asked = null;
      this.set({ phase: 'listening', error: stillBusyText });
      return;
    }
    setTimeout(() => {
      if (this.asked === question && this.phase === 'thinking') void this.ask(question, attempt + 1);
    }, talkTiming.retryMs);
  }

  /** Follows the host's answer; the host calls it on every render. */
  update() {
    if (this.asked === null || this.phase === 'off') return;
    const progress = this.source.answerTo(this.asked);
    if (!progress) return;
    if (progress.made && progress.made !== this.get().made) this.set({ made: progress.made });
    if (progress.failed) {
      this.asked = null;
      this.set({ phase: 'listening', error: progress.failed });
      return;
    }
    const reply = speechTextOf(progress.text, progress.done);
    if (reply !== this.get().reply) this.set({ reply });
    if (progress.cutOff) this.cutOff = progress.cutOff;
    const chunk = speechChunk(progress.text, progress.done);
    if (!this.stream && (chunk !== '' || progress.done)) this.speak();
    if (this.feeder) this.voiceText = this.feeder.update(progress.text, progress.done);
  }

  private speak() {
    this.unanswered = null;
    let stream: VoiceStream | null = null;
    const current = () => stream !== null && stream === this.stream;
    stream = this.player.stream({
      onSentence: (sentence) => {
        if (!current()) return;
        this.quietSince = 0;
        this.set({ phase: 'speaking', sentence });
      },
      onLevel: (level) => {
        if (current()) this.set({ level });
      },
    });
    this.stream = stream;
    this.feeder = new SpeechFeeder(stream);
    const mine = stream;
    void mine.done.then(() => {
      if (this.stream !== mine) return;
      this.dropStream();
      this.asked = null;
      if (this.phase === 'off') return;
      this.quietSince = this.clock();
      const utterance = this.utterance();
      if (utterance && bargeInScore(utterance, this.voiceText).own === 0) this.consume();
      this.set({
        phase: 'listening',
        sentence: '',
        level: 0,
        ...(this.cutOff ? { error: this.cutOff } : {}),
      });
    });
  }

  private dropStream() {
    this.stream = null;
    this.feeder = null;
  }

  private cutIn() {
    this.player.stop();
    this.dropStream();
    const asked = this.asked;
    if (asked !== null && !this.source.answerTo(asked)?.done) this.source.cancel();
    this.asked = null;
    this.unanswered = null;
    this.quietSince = this.clock();
    this.set({ phase: 'listening', sentence: '', reply: '', level: 0 });
  }

  private cancelThinking() {
    this.source.cancel();
    this.unanswered = this.asked;
    this.asked = null;
    this.dropStream();
    this.set({ phase: 'listening', reply: '' });
  }

  interrupt() {
    if (this.phase === 'speaking') this.cutIn();
  }

  fail(message: string) {
    if (this.phase !== 'thinking') return;
    this.asked = null;
    this.set({ phase: 'listening', error: message });
  }

  end() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.player.stop();
    this.dropStream();
    this.asked = null;
    this.unanswered = null;
    this.set({ phase: 'off', heard: '', sentence: '', reply: '', level: 0, made: null });
    const handle = this.handle;
    this.handle = null;
    void handle?.stop().catch(() => {});
  }

  dispose() {
    this.end();
    void this.player.close();
  }
}

export const sameQuestion = (a: string, b: string) => collapse(a) === collapse(b);
