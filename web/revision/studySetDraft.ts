// Study-set drafts: the request for a summary, flashcards and practice questions from material
// the student picked, and the reading of the reply into a draft set they approve card by card.
import { noKeyText, notInDesktopText } from '../assistant/agent/errors';
import { materialFence, materialWithinBudget, type MaterialPiece } from './material';
import { clampCount } from './practice';
import { parseStudySet, untitledSet, type StudySet } from './studySet';
import { dayOf } from './schedule';

export interface DraftRequest {
  unit: string | null;
  title: string;
  material: readonly MaterialPiece[];
  cards?: number;
  questions?: number;
}

const frontLimit = 240;
const backLimit = 1200;

export const draftCounts = (r: Pick<DraftRequest, 'cards' | 'questions'>) => ({
  cards: clampCount(r.cards, 12, 1, 40),
  questions: clampCount(r.questions, 0, 0, 20),
});

export function studySetDraftPrompt(request: DraftRequest, tag?: string): string {
  const { cards: c, questions: q } = draftCounts(request);
  const subject = request.unit ? `${request.unit}, ${request.title}` : request.title;
  const fence = materialFence(tag);
  const ask = [
    q
      ? `Write ${c} flashcards and ${q} practice questions, plus a short summary.`
      : `Write ${c} flashcards, plus a short summary.`,
    'A flashcard front is one question in one line and the back is the answer in one or two sentences.',
    ...(q
      ? ['A practice question is harder than a flashcard: it asks me to apply or compare something.']
      : []),
    'Use only what is in my material. Do not add facts that are not there, and do not invent a source.',
  ];
  const shape = [
    'Reply with markdown in exactly this shape, no preamble, no frontmatter, no closing question:',
    '',
    '## Summary',
    '',
    'A few sentences.',
    '',
    '## Cards',
    '',
    '### The question, on one line',
    'The answer.',
    ...(q ? ['', '## Questions', '', '### The question, on one line', 'The answer.'] : []),
  ];
  return [
    `Make a study set on ${subject} from my own material below.`,
    ask.join(' '),
    shape.join('\n'),
    fence.explanation,
    ...materialWithinBudget(request.material).map((p) => fence.block(p)),
  ].join('\n\n');
}

export function draftFromReply(reply: string, request: DraftRequest, now: Date): StudySet {
  const { cards: c, questions: q } = draftCounts(request);
  const read = parseStudySet(reply);
  const fronts = new Set<string>();
  const cards = read.cards
    .map((card) => ({ front: card.front.slice(0, frontLimit), back: card.back.slice(0, backLimit) }))
    .filter((card) => {
      const key = card.front.toLowerCase();
      if (fronts.has(key)) return false;
      fronts.add(key);
      return true;
    })
    .slice(0, c);
  const questions = read.questions
    .map((x) => ({ prompt: x.prompt.slice(0, frontLimit), answer: x.answer.slice(0, backLimit) }))
    .slice(0, q);
  const replyTitle = read.title !== untitledSet ? read.title : '';
  return {
    path: null,
    unit: request.unit,
    title: request.title.trim() || replyTitle || 'Study set',
    summary: read.summary,
    cards,
    questions,
    ai: true,
    created: dayOf(now),
    sources: request.material.map((m) => m.name.trim()).filter(Boolean),
  };
}

/** Whether a message means the assistant is not set up, to be shown as a note, not an alert. */
export const isAiSetupError = (message: string): boolean =>
  message.startsWith(noKeyText) || message.startsWith(notInDesktopText);

/** The one unit every item shares, else null (an item without a unit shares none). */
export function singleUnitOf(items: readonly { unit?: string | null }[]): string | null {
  const units = new Set(items.map((i) => i.unit ?? ''));
  const [only] = units;
  return units.size === 1 && only ? only : null;
}

export { wordCount } from './weekNotes';
