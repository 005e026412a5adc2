// The practice of memorise mode: line by line (Vessa reads a line while it is new, the student
// says it back, the help fades as they succeed) and the whole text from memory. Each run has a
// number; a step that finds a newer number stops quietly.
import { createStore } from '../../../lib/store';
import { Ear, hearOnce } from '../ear';
import { Speaker } from '../speaker';
import {
  alignWords,
  checkWhole,
  recordTry,
  tryFeedback,
  wordScore,
  type MemoriseRun,
  type WordOp,
} from './align';
import type { ScriptLine } from './script';
import { spokenTokens } from './words';

export const lineQuietMs = 1800;
export const wholeQuietMs = 6000;
export const afterTryMs = 900;

export type DrillPhase = 'idle' | 'speaking' | 'listening';

export interface DrillState {
  phase: DrillPhase;
  live: boolean;
  /** The line being practised. */
  line: string | null;
  /** The last try: the line, its alignment and score. */
  tried: { line: string; ops: WordOp[]; score: number } | null;
  /** The last recital of the whole text. */
  whole: ReturnType<typeof checkWhole> | null;
}

export interface DrillDeps {
  ear?: Ear;
  speaker?: Speaker;
  wait?: (ms: number) => Promise<void>;
}

const pause = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export class MemoriseDrill {
  readonly state = createStore<DrillState>({
    phase: 'idle',
    live: false,
    line: null,
    tried: null,
    whole: null,
  });
  readonly ear: Ear;
  readonly speaker: Speaker;
  private runNo = 0;
  private readonly wait: (ms: number) => Promise<void>;

  constructor(
    private readonly lines: () => readonly ScriptLine[],
    private readonly run: { get: () => MemoriseRun | null; set: (run: MemoriseRun) => void },
    deps: DrillDeps = {},
  ) {
    this.ear = deps.ear ?? new Ear(() => {}, lineQuietMs);
    this.speaker = deps.speaker ?? new Speaker();
    this.wait = deps.wait ?? pause;
  }

  private set(patch: Partial<DrillState>) {
    this.state.set({ ...this.state.get(), ...patch });
  }

  async lineByLine(): Promise<void> {
    const id = ++this.runNo;
    const current = () => id === this.runNo;
    this.set({ live: true, tried: null });
    for (;;) {
      const run = this.run.get();
      const lineId = run?.queue[0];
      const line = this.lines().find((l) => l.id === lineId);
      const record = run?.lines.find((l) => l.id === lineId);
      if (!run || !line || !record) break;
      this.set({ line: line.id, phase: 'speaking', tried: null });
      if (record.cue === 0) {
        await this.speaker.say(line.text);
        if (!current()) return;
      }
      this.set({ phase: 'listening' });
      const heard = await hearOnce(this.ear, lineQuietMs);
      if (!current()) return;
      const ops = alignWords(line.words, spokenTokens(heard));
      const score = wordScore(ops);
      this.run.set(recordTry(this.run.get() ?? run, line.id, ops));
      this.set({ phase: 'speaking', tried: { line: line.id, ops, score } });
      await this.speaker.say(tryFeedback(ops, score));
      if (!current()) return;
      await this.wait(afterTryMs);
      if (!current()) return;
    }
    this.set({ phase: 'speaking', line: null });
    await this.speaker.say('You know every line. Try the whole thing from memory.');
    if (current()) this.set({ phase: 'idle', live: false });
  }

  async wholeThing(): Promise<void> {
    const id = ++this.runNo;
    this.set({ live: true, phase: 'listening', line: null });
    const heard = await hearOnce(this.ear, wholeQuietMs);
    if (id !== this.runNo) return;
    this.set({ live: false, phase: 'idle', whole: checkWhole(this.lines(), heard) });
  }

  /** Hands the recital over now instead of after the quiet time. */
  finishRecital() {
    if (this.ear.state.get().heard) this.ear.done();
    else this.stop();
  }

  stop() {
    this.runNo++;
    this.ear.close();
    this.speaker.stop();
    this.set({ phase: 'idle', live: false });
  }

  dispose() {
    this.stop();
    this.speaker.close();
  }
}
