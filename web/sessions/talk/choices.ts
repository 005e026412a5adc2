// The spoken modes a unit week offers, in three groups, and which one is open.

export type TalkGroupId = 'learn' | 'memorise' | 'practice';
export type TalkChoiceId = 'explain' | 'teachback' | 'memorise' | 'present' | 'quiz';

/** What the panel hands the open mode's view; `onLive` hears when a call starts and ends. */
export interface TalkModeProps {
  unit: string;
  week: number;
  onLive?: (live: boolean) => void;
}

export interface TalkChoice {
  id: TalkChoiceId;
  title: string;
  line?: string;
}

export interface TalkGroup {
  id: TalkGroupId;
  title: string;
  line: string;
  choices: readonly TalkChoice[];
}

export const talkChoices: readonly TalkGroup[] = [
  {
    id: 'learn',
    title: 'Learn',
    line: 'Talk a topic through with Vessa',
    choices: [
      { id: 'explain', title: 'Explain it to me', line: 'Vessa teaches, you ask' },
      { id: 'teachback', title: "I'll explain it", line: 'You teach, Vessa checks you' },
    ],
  },
  {
    id: 'memorise',
    title: 'Memorise',
    line: 'A script or speech, word for word',
    choices: [{ id: 'memorise', title: 'Memorise' }],
  },
  {
    id: 'practice',
    title: 'Practice',
    line: 'Rehearse it, or be quizzed',
    choices: [
      { id: 'present', title: 'Practice presentation', line: 'Timer, pace and filler words' },
      { id: 'quiz', title: 'Quiz me', line: 'Your flashcards, out loud' },
    ],
  },
];

/** The groups shown: under No-AI mode only the modes that work without the assistant. */
export function shownGroups(noAi: boolean): TalkGroup[] {
  return talkChoices.filter((g) => !noAi || g.id !== 'learn');
}

/** The open choice: the `talk` parameter when shown, else the page's, else the default. */
export function activeTalkChoice(
  param: string | null,
  groups: readonly TalkGroup[],
  noAi: boolean,
  initial?: TalkChoiceId,
): TalkChoiceId | null {
  const shown = groups.flatMap((g) => g.choices.map((c) => c.id));
  if (param && (shown as string[]).includes(param)) return param as TalkChoiceId;
  const fallback = initial ?? (noAi ? 'memorise' : 'explain');
  if (shown.includes(fallback)) return fallback;
  return shown[0] ?? null;
}
