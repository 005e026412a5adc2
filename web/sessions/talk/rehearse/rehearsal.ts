// One rehearsal run: the clock, dictation into timed pieces of speech, the sections started as
// the student moves on, and the report once it ends.
import { createStore } from '../../../lib/store';
import { micBusyText, speechApi, type DictationHandle, type Segment } from '../../dictation';
import type { EarDictation } from '../ear';
import { micCouldNotStart } from '../talkLoop';
import {
  parseSections,
  rehearsalReport,
  type RehearsalReport,
  type Section,
  type SpeechPiece,
} from './measure';

export const clockTickMs = 250;
export const micStoppedRunText = 'The microphone stopped. Your run so far is below.';

export interface RehearsalState {
  running: boolean;
  elapsedMs: number;
  pieces: SpeechPiece[];
  partial: SpeechPiece | null;
  sections: Section[];
  error: string | null;
  report: RehearsalReport | null;
  lastReport: RehearsalReport | null;
}

export class Rehearsal {
  readonly state = createStore<RehearsalState>({
    running: false,
    elapsedMs: 0,
    pieces: [],
    partial: null,
    sections: [],
    error: null,
    report: null,
    lastReport: null,
  });
  private typed: Omit<Section, 'startMs'>[] = [];
  private targetMs: number | undefined;
  private startedAt = 0;
  private timer: ReturnType<typeof setInterval> | null = null;
  private handle: DictationHandle | null = null;
  private runNo = 0;
  /** Whether the partial piece has no end yet, so it ends when it is read. */
  private partialOpen = false;

  constructor(
    private readonly dictation: Pick<EarDictation, 'start'> = speechApi,
    private readonly clock: () => number = Date.now,
  ) {}

  private set(patch: Partial<RehearsalState>) {
    this.state.set({ ...this.state.get(), ...patch });
  }

  private since(at: number) {
    return Math.max(0, at - this.startedAt);
  }

  private piece(s: Segment): SpeechPiece {
    return {
      text: s.text,
      startMs: this.since(s.startedAt),
      endMs: s.endedAt !== undefined ? this.since(s.endedAt) : this.since(this.clock()),
    };
  }

  /** Starts a run; false when nothing started (the microphone is busy or would not open). */
  async start(sectionsText: string, targetMs: number | undefined): Promise<boolean> {
    if (this.state.get().running) return true;
    const busy = micBusyText('other');
    if (busy) {
      this.set({ error: busy });
      return false;
    }
    const run = ++this.runNo;
    this.typed = parseSections(sectionsText);
    this.targetMs = targetMs;
    this.startedAt = this.clock();
    const first = this.typed[0];
    const { report, lastReport } = this.state.get();
    this.set({
      running: true,
      lastReport: report ?? lastReport,
      elapsedMs: 0,
      pieces: [],
      partial: null,
      error: null,
      report: null,
      sections: first ? [{ ...first, startMs: 0 }] : [],
    });
    this.timer = setInterval(() => this.set({ elapsedMs: this.since(this.clock()) }), clockTickMs);
    try {
      const handle = await this.dictation.start({
        locale: 'en-AU',
        onSegment: (s) => run === this.runNo && this.onSegment(s),
        onError: () => {
          if (run !== this.runNo) return;
          this.releaseMic();
          this.set({ error: micStoppedRunText });
        },
      });
      if (run !== this.runNo) {
        void handle.stop().catch(() => {});
        return false;
      }
      this.handle = handle;
      return true;
    } catch (e) {
      if (run !== this.runNo) return false;
      this.stopClock();
      this.set({ running: false, error: micCouldNotStart(e instanceof Error ? e.message : String(e)) });
      return false;
    }
  }

  private onSegment(s: Segment) {
    const { pieces } = this.state.get();
    this.partialOpen = !s.final && s.endedAt === undefined;
    if (s.final) this.set({ pieces: [...pieces, this.piece(s)], partial: null });
    else this.set({ partial: this.piece(s) });
  }

  /** Starts the next typed section now, or an untitled part when the typed list has run out. */
  nextSection() {
    const { running, sections } = this.state.get();
    if (!running) return;
    const typed = this.typed[sections.length];
    const startMs = this.since(this.clock());
    const next: Section = typed ? { ...typed, startMs } : { title: `Part ${sections.length + 1}`, startMs };
    this.set({ sections: [...sections, next] });
  }

  /** The started sections, each with its own target or that of the typed section at its place. */
  timedSections(): (Section & { targetMs?: number })[] {
    return this.state.get().sections.map((s, i) => {
      const targetMs = s.targetMs ?? this.typed[i]?.targetMs;
      return targetMs !== undefined ? { ...s, targetMs } : s;
    });
  }

  end() {
    const st = this.state.get();
    if (!st.running) return;
    this.runNo++;
    const totalMs = this.since(this.clock());
    this.stopClock();
    this.releaseMic();
    const partial = st.partial && this.partialOpen ? { ...st.partial, endMs: totalMs } : st.partial;
    const pieces = partial ? [...st.pieces, partial] : st.pieces;
    this.set({
      running: false,
      elapsedMs: totalMs,
      pieces,
      partial: null,
      report: rehearsalReport(pieces, totalMs, st.sections, this.targetMs),
    });
  }

  /** Back to the setup, forgetting the report but keeping it as the last run. */
  clear() {
    const { report, lastReport } = this.state.get();
    this.set({ report: null, lastReport: report ?? lastReport, error: null, pieces: [], sections: [] });
  }

  private stopClock() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  private releaseMic() {
    const handle = this.handle;
    this.handle = null;
    void handle?.stop().catch(() => {});
  }

  dispose() {
    this.runNo++;
    this.stopClock();
    this.releaseMic();
  }
}
