// The one player of Vessa's voice: a text becomes sentences, each sentence is synthesised by the
// back end while the one before it plays, and the newest request always wins. A generation
// number marks the request that may still make sound; every await checks it, so stale work
// drops out without locks.
import { SAMPLE_RATE, voiceSentences, voiceSpeak, voiceUnload } from './commands';
import { voicePackState } from './pack';
import { playerText } from './text';
import type { VoicePrefs } from './voices';

export interface SpeakOptions {
  /** Called as each sentence starts to play, with its number (from 0). */
  onSentence?: (sentence: string, index: number) => void;
  /** The loudness from 0 to 1 about 30 times a second while speaking, and 0 at the end. */
  onLevel?: (level: number) => void;
}

/** A text that arrives in pieces (an answer still being written), spoken sentence by sentence. */
export interface VoiceStream {
  push(text: string): void;
  /** No more text will come: `done` settles once the queued sentences have played. */
  end(): void;
  /** True when everything was played (or nothing could be), false when another request took over. */
  done: Promise<boolean>;
}

const LEVEL_EVERY_MS = 33;

/** The loudness of the analyser's time-domain bytes: four times their root mean square, at most 1. */
export function levelOf(bytes: Uint8Array): number {
  if (bytes.length === 0) return 0;
  let sum = 0;
  for (const b of bytes) {
    const x = (b - 128) / 128;
    sum += x * x;
  }
  return Math.min(1, 4 * Math.sqrt(sum / bytes.length));
}

type AudioContextClass = new () => AudioContext;

function audioContextClass(): AudioContextClass | undefined {
  const g = globalThis as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return g.AudioContext ?? g.webkitAudioContext;
}

/** Marks a look-ahead request as handled, so one that is dropped unread is not an unhandled failure. */
function quiet<T>(p: Promise<T>): Promise<T> {
  p.catch(() => {});
  return p;
}

// The class keeps the name the rest of the app knows the player by.
export class speak {
  private ctx: AudioContext | null = null;
  private analyser: AnalyserNode | null = null;
  private playing: { node: AudioBufferSourceNode; finish: () => void } | null = null;
  private generation = 0;
  private levelTimer: ReturnType<typeof setInterval> | null = null;
  private levelTarget: ((level: number) => void) | null = null;
  private wake: (() => void) | null = null;

  /** `prefs` is read for every sentence, so a new voice or speed applies from the next one. */
  constructor(private readonly prefs: () => VoicePrefs) {}

  get canSpeak(): boolean {
    return voicePackState.get().state === 'ready';
  }

  async say(text: string, options: SpeakOptions = {}): Promise<boolean> {
    const generation = this.supersede();
    const live = () => generation === this.generation;
    const clean = playerText(text);
    if (clean === '' || !this.canSpeak) return true;
    try {
      const sentences = await voiceSentences(clean);
      await this.prepare();
      if (!live()) return false;
      if (options.onLevel) this.startLevel(options.onLevel);
      let next = sentences.length > 0 ? this.synth(sentences[0]) : null;
      for (let i = 0; i < sentences.length; i++) {
        const samples = await next!;
        if (!live()) return false;
        next = i + 1 < sentences.length ? this.synth(sentences[i + 1]) : null;
        if (samples.length === 0) continue;
        options.onSentence?.(sentences[i], i);
        await this.play(samples);
        if (!live()) return false;
      }
      return true;
    } catch (e) {
      console.warn("Vessa's voice could not play", e);
      return live();
    } finally {
      if (live()) this.stopLevel();
    }
  }

  stream(options: SpeakOptions = {}): VoiceStream {
    const generation = this.supersede();
    const queue: string[] = [];
    let ended = false;
    let chain: Promise<void> = Promise.resolve();
    return {
      push: (text) => {
        const clean = playerText(text);
        // Text for a stream that another request took over is not worth cutting up.
        if (clean === '' || generation !== this.generation) return;
        chain = chain
          .then(async () => {
            queue.push(...(await voiceSentences(clean)));
            this.wakeUp();
          })
          .catch(() => {});
      },
      end: () => {
        chain = chain.then(() => {
          ended = true;
          this.wakeUp();
        });
      },
      done: this.consume(generation, queue, () => ended, options),
    };
  }

  /** Silences the voice at once; whatever was speaking settles false. */
  stop(): void {
    this.supersede();
  }

  /** Stops, lets go of the audio device and frees the back end's voice engine. */
  async close(): Promise<void> {
    this.stop();
    this.stopLevel();
    const ctx = this.ctx;
    this.ctx = null;
    this.analyser = null;
    if (ctx) {
      try {
        await ctx.close();
      } catch {
        // a context that cannot close is dropped all the same
      }
    }
    await voiceUnload();
  }

  private async consume(
    generation: number,
    queue: string[],
    ended: () => boolean,
    options: SpeakOptions,
  ): Promise<boolean> {
    const live = () => generation === this.generation;
    if (!this.canSpeak) return true;
    try {
      await this.prepare();
      if (!live()) return false;
      if (options.onLevel) this.startLevel(options.onLevel);
      let ahead: Promise<Float32Array> | null = null;
      let played = 0;
      for (;;) {
        while (queue.length === 0 && !ended() && live()) {
          await new Promise<void>((resolve) => {
            this.wake = resolve;
          });
        }
        if (!live()) return false;
        const sentence = queue.shift();
        if (sentence === undefined) return true;
        const samples = await (ahead ?? this.synth(sentence));
        ahead = null;
        if (!live()) return false;
        if (queue.length > 0) ahead = this.synth(queue[0]);
        if (samples.length === 0) continue;
        options.onSentence?.(sentence, played++);
        await this.play(samples);
        if (!live()) return false;
      }
    } catch (e) {
      console.warn("Vessa's voice could not play", e);
      return live();
    } finally {
      if (live()) this.stopLevel();
    }
  }

  /**
   * Starts a new request: the one before it ends now, its sentence cut off and its meter at 0, so
   * two requests never sound together.
   */
  private supersede(): number {
    this.generation += 1;
    this.wakeUp();
    const playing = this.playing;
    this.playing = null;
    if (playing) {
      try {
        playing.node.stop();
      } catch {
        // a source that already ended
      }
      playing.finish();
    }
    this.stopLevel();
    return this.generation;
  }

  private wakeUp(): void {
    const wake = this.wake;
    this.wake = null;
    wake?.();
  }

  private synth(sentence: string): Promise<Float32Array> {
    return quiet(voiceSpeak(sentence, this.prefs()));
  }

  private async prepare(): Promise<void> {
    if (!this.ctx) {
      const Context = audioContextClass();
      if (!Context) throw new Error('This page has no audio output');
      const ctx = new Context();
      const analyser = ctx.createAnalyser();
      analyser.fftSize = 512;
      analyser.connect(ctx.destination);
      this.ctx = ctx;
      this.analyser = analyser;
    }
    if (this.ctx.state === 'suspended') await this.ctx.resume();
  }

  private play(samples: Float32Array): Promise<void> {
    const ctx = this.ctx;
    const analyser = this.analyser;
    if (!ctx || !analyser) return Promise.resolve();
    const buffer = ctx.createBuffer(1, samples.length, SAMPLE_RATE);
    buffer.getChannelData(0).set(samples);
    const node = ctx.createBufferSource();
    node.buffer = buffer;
    node.connect(analyser);
    return new Promise<void>((resolve) => {
      const entry = { node, finish: resolve };
      node.onended = () => {
        if (this.playing === entry) this.playing = null;
        resolve();
      };
      node.start();
      this.playing = entry;
    });
  }

  private startLevel(onLevel: (level: number) => void): void {
    this.stopLevel();
    this.levelTarget = onLevel;
    const bytes = new Uint8Array(256);
    this.levelTimer = setInterval(() => {
      if (!this.analyser) return;
      this.analyser.getByteTimeDomainData(bytes);
      onLevel(levelOf(bytes));
    }, LEVEL_EVERY_MS);
  }

  private stopLevel(): void {
    if (this.levelTimer !== null) clearInterval(this.levelTimer);
    this.levelTimer = null;
    const target = this.levelTarget;
    this.levelTarget = null;
    target?.(0);
  }
}
