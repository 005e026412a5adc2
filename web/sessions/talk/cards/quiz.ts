// The spoken quiz over today's due cards: Vessa reads the front, the student answers out loud,
// the answer is marked and said back, and the card is graded into its schedule. Each run has a
// number; a step that finds a newer one stops quietly.
import { createStore } from '../../../lib/store';
import type { DueCard } from '../../../shell/contracts/revision';
import { Ear, hearOnce } from '../ear';
import { Speaker } from '../speaker';
import { markSpokenAnswer, quizGrades, readMarkReply, yesOrNo, type Verdict } from './mark';

export const answerQuietMs = 2000;

export type QuizPhase = 'idle' | 'listening' | 'speaking' | 'thinking';

export interface QuizState {
  live: boolean;
  phase: QuizPhase;
  front: string;
  shown: { word: string; back: string } | null;
  progress: { n: number; of: number } | null;
  /** Cards reviewed in the last quiz; null before the first. */
  lastCount: number | null;
}

export interface QuizDeps {
  ear?: Ear;
  speaker?: Speaker;
  grade: (key: string, grade: number) => void;
  /** The assistant's reply to the marking prompt, or null when it may not be asked. */
  askAssistant: (card: DueCard, said: string) => Promise<string | null>;
}

const words: Record<Exclude<Verdict, 'unsure'>, string> = {
  right: 'Right',
  close: 'Close',
  wrong: 'Not quite',
};
const gradeOf: Record<Exclude<Verdict, 'unsure'>, number> = {
  right: quizGrades.good,
  close: quizGrades.hard,
  wrong: quizGrades.again,
};

/** What Vessa says once an answer is marked. */
export function verdictLine(verdict: Exclude<Verdict, 'unsure'>, why: string, back: string): string {
  const lead = verdict === 'right' ? 'Right. ' : `${words[verdict]}. ${why ? `${why} ` : ''}`;
  return `${lead}The answer is: ${back}`;
}

export class SpokenQuiz {
  readonly state = createStore<QuizState>({
    live: false,
    phase: 'idle',
    front: '',
    shown: null,
    progress: null,
    lastCount: null,
  });
  readonly ear: Ear;
  readonly speaker: Speaker;
  private runNo = 0;
  private count = 0;

  constructor(private readonly deps: QuizDeps) {
    this.ear = deps.ear ?? new Ear(() => {}, answerQuietMs);
    this.speaker = deps.speaker ?? new Speaker();
  }

  private set(patch: Partial<QuizState>) {
    this.state.set({ ...this.state.get(), ...patch });
  }

  private async mark(card: DueCard, said: string, current: () => boolean) {
    const local = markSpokenAnswer(card.back, said);
    if (local.verdict !== 'unsure') return local;
    this.set({ phase: 'thinking' });
    let reply: string | null = null;
    try {
      reply = await this.deps.askAssistant(card, said);
    } catch {
      reply = null;
    }
    if (!current()) return local;
    return (reply && readMarkReply(reply)) || local;
  }

  async start(cards: readonly DueCard[]): Promise<void> {
    if (cards.length === 0) return;
    const id = ++this.runNo;
    const current = () => id === this.runNo;
    this.count = 0;
    this.set({ live: true, shown: null });
    for (let i = 0; i < cards.length; i++) {
      const card = cards[i];
      this.set({
        progress: { n: i + 1, of: cards.length },
        front: card.front,
        shown: null,
        phase: 'speaking',
      });
      // Speech the student silenced only moves the quiz on to listening; a newer run ends this one.
      await this.speaker.say(`${i === 0 ? 'First one.' : 'Next.'} ${card.front}`);
      if (!current()) return;
      this.set({ phase: 'listening' });
      const said = await hearOnce(this.ear, answerQuietMs);
      if (!current()) return;
      const { verdict, why } = await this.mark(card, said, current);
      if (!current()) return;
      if (verdict === 'unsure') {
        this.set({ shown: { word: 'The answer', back: card.back }, phase: 'speaking' });
        await this.speaker.say(`Here's the answer: ${card.back}. Did you have it?`);
        if (!current()) return;
        this.set({ phase: 'listening' });
        const reply = yesOrNo(await hearOnce(this.ear, answerQuietMs));
        if (!current()) return;
        this.grade(
          card,
          reply === 'yes' ? quizGrades.good : reply === 'no' ? quizGrades.again : quizGrades.hard,
        );
      } else {
        // The grade is kept before the verdict is spoken, so ending the quiz then loses nothing.
        this.grade(card, gradeOf[verdict]);
        this.set({ shown: { word: words[verdict], back: card.back }, phase: 'speaking' });
        await this.speaker.say(verdictLine(verdict, why, card.back));
        if (!current()) return;
      }
    }
    if (this.count === cards.length) {
      this.set({ phase: 'speaking' });
      await this.speaker.say(`That's all ${this.count} done. Nice work.`);
    }
    if (current()) this.set({ live: false, phase: 'idle', lastCount: this.count });
  }

  private grade(card: DueCard, grade: number) {
    this.deps.grade(card.key, grade);
    this.count++;
  }

  stop() {
    const wasLive = this.state.get().live;
    this.runNo++;
    this.ear.close();
    this.speaker.stop();
    this.set({ live: false, phase: 'idle', ...(wasLive ? { lastCount: this.count } : {}) });
  }

  dispose() {
    this.stop();
    this.speaker.close();
  }
}
