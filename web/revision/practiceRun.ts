// Making a practice paper and a study-set draft: the policy checks, the one quick assistant turn
// and the reading of its answer. Plain functions, so a panel and a page script run the same steps.
import { runAssistant, type AgentTurnResult } from '../assistant/agent';
import type { AiRuleLine } from '../assistant/agent/prompt';
import type { RunOptions } from '../assistant/agent/loop';
import { providerNames, type ProviderId } from '../assistant/providers';
import type { RubricCriterion } from '../notes/rubric/model';
import { acceptCards, readCardStore, writeCardStore } from './cardStore';
import { invalidateCardSources } from './cardCache';
import { aiBlockReason, aiBlockedTexts, mayUseAiFor } from './aiGate';
import { cardKey } from './keys';
import { practiceMaterial } from './material';
import {
  headingQuestions,
  parsePracticeReply,
  practicePaper,
  practicePrompt,
  questionCountFor,
  type PracticePaper,
} from './practice';
import { dayOf } from './schedule';
import { saveStudySet } from './sets';
import { draftFromReply, studySetDraftPrompt, type DraftRequest } from './studySetDraft';
import type { StudySet } from './studySet';
import { weekRangeText, type WeekRange } from './weekRange';

export interface AskDeps {
  rules?: AiRuleLine[];
  /** How the turn reaches a provider; the app's own stream unless a test points it elsewhere. */
  runOptions?: RunOptions;
  signal?: AbortSignal;
}

async function askOnce(prompt: string, deps: AskDeps): Promise<AgentTurnResult> {
  return runAssistant(
    { messages: [{ role: 'user', content: prompt }], rules: deps.rules ?? [], mode: 'quick' },
    undefined,
    deps.signal,
    deps.runOptions,
  );
}

/** The name a paper or a text gives the assistant of a provider. */
export const assistantName = (provider: string | null | undefined): string =>
  provider && provider in providerNames ? providerNames[provider as ProviderId] : 'Vessa';

/** Why the paper comes from the headings: no provider is usable yet (the chosen one, by name). */
export const headingsUntilText = (selected: string | null | undefined): string =>
  `Questions come from your note headings until ${selected && selected in providerNames ? assistantName(selected) : 'an AI provider'} is connected in Settings.`;

const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** A result, a sentence for the student (`empty` when the reply held nothing to use), or a silent stop. */
export type Outcome<T> = { ok: T } | { message: string; empty?: true } | { stopped: true };

export async function makePracticePaper(
  input: {
    unit: string;
    range: WeekRange;
    notes: readonly { week: number; path: string; text: string }[];
    criteria: RubricCriterion[] | null;
    offset?: number;
    /** The assistant writes the paper; otherwise it comes from the note headings. */
    withAi: boolean;
    now?: Date;
  },
  deps: AskDeps = {},
): Promise<Outcome<PracticePaper>> {
  const { unit, range, criteria } = input;
  const now = input.now ?? new Date();
  const count = questionCountFor(criteria);
  const inRange = input.notes.filter((n) => n.week >= range.from && n.week <= range.to && n.text.trim());
  const rangeText = weekRangeText(range).toLowerCase();
  if (inRange.length === 0)
    return {
      message: `There are no notes of your own in ${rangeText} yet. Pick weeks with a bar under them.`,
    };
  if (!input.withAi) {
    const questions = headingQuestions(inRange, range, count, input.offset ?? 0);
    if (questions.length === 0)
      return { message: `Your notes for ${rangeText} have no headings to ask about yet.` };
    return { ok: practicePaper({ unit, range, questions, by: 'notes', now, criteria }) };
  }
  const block = aiBlockReason(unit);
  if (block) return { message: aiBlockedTexts[block] };
  const prompt = practicePrompt({ unit, range, material: practiceMaterial(inRange, range), count });
  if (!(await mayUseAiFor(unit))) return { stopped: true };
  let answer: AgentTurnResult;
  try {
    answer = await askOnce(prompt, deps);
  } catch (e) {
    return { message: messageOf(e) };
  }
  const questions = parsePracticeReply(answer.text, range, count, assistantName(answer.provider));
  if (questions.length === 0)
    return { message: 'That reply had no questions in it. Try again, or pick more weeks.', empty: true };
  return {
    ok: practicePaper({ unit, range, questions, by: 'ai', provider: answer.provider, now, criteria }),
  };
}

export async function generateStudySetDraft(
  request: DraftRequest,
  deps: AskDeps & { now?: Date } = {},
): Promise<Outcome<StudySet>> {
  if (!request.material.some((m) => m.text.trim()))
    return { message: 'There is nothing to read yet. Pick a unit with notes in it.' };
  const unit = request.unit ?? '';
  const block = aiBlockReason(unit);
  if (block) return { message: aiBlockedTexts[block] };
  const prompt = studySetDraftPrompt(request);
  if (!(await mayUseAiFor(unit))) return { stopped: true };
  let answer: AgentTurnResult;
  try {
    answer = await askOnce(prompt, deps);
  } catch (e) {
    return { message: messageOf(e) };
  }
  const draft = draftFromReply(answer.text, request, deps.now ?? new Date());
  if (draft.cards.length === 0)
    return { message: 'That reply had no cards in it. Try again, or pick more material.', empty: true };
  return { ok: draft };
}

/**
 * Saves the draft with the cards kept and takes those cards into review at once, due today: the
 * student chose each of them, so they wait for no approval.
 */
export async function saveStudySetDraft(
  draft: StudySet,
  keep: readonly boolean[],
  now: Date = new Date(),
): Promise<StudySet> {
  const cards = draft.cards.filter((_, i) => keep[i] !== false);
  if (cards.length === 0) throw new Error('Keep at least one card, or discard the draft.');
  const day = dayOf(now);
  const saved = await saveStudySet({ ...draft, cards }, day);
  writeCardStore(
    acceptCards(
      readCardStore(),
      saved.cards.map((c) => cardKey(saved.unit, c.front)),
      day,
    ),
  );
  invalidateCardSources();
  return saved;
}
