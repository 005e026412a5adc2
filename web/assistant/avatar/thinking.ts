// The phrases of the thinking lines, in the order they are shown, and how fast each is typed.

export type ThinkingKind = 'ask' | 'clean' | 'summary' | 'flashcards' | 'practice' | 'missed';

export const thinkingPhrases: Record<ThinkingKind, { plain: string[]; playful: string[] }> = {
  ask: {
    plain: ['Thinking'],
    playful: [
      'Consulting the syllabus',
      'Doodling in the margins',
      'Finding a free desk in Brenlow',
      'Cross-referencing furiously',
      'Brewing a thought',
    ],
  },
  clean: {
    plain: ['Tidying your notes', 'Adding headings'],
    playful: [
      'Untangling your shorthand',
      'Ironing the bullet points',
      'Straightening the margins',
      'Colour-coding in my head',
    ],
  },
  summary: {
    plain: ['Writing your summary', 'Finding the main points'],
    playful: ['Boiling it down', 'Squeezing a week onto a page', 'Keeping only the good bits'],
  },
  flashcards: {
    plain: ['Writing flashcards', 'Turning notes into questions'],
    playful: ['Shuffling the deck', 'Thinking like your examiner', 'Sharpening the questions'],
  },
  practice: {
    plain: ['Writing practice questions', 'Putting the answers at the end'],
    playful: ['Thinking like your examiner', 'Hiding the answers, politely'],
  },
  missed: {
    plain: ['Checking the slide against your notes'],
    playful: ['Reading the fine print', 'Minding the gaps'],
  },
};

/** A label without its trailing dots or ellipsis. */
export const bareLabel = (label: string) => label.replace(/(?:\.{2,}|…)+\s*$/, '').trim();

/** Plain phrases (the first label in front) and shuffled playful ones, taken in turn, plain first. */
export function thinkingOrder(
  kind: ThinkingKind,
  first?: string | null,
  random: () => number = Math.random,
): string[] {
  const lead = first ? bareLabel(first) : '';
  const { plain, playful } = thinkingPhrases[kind];
  const plainList = lead ? [lead, ...plain.filter((p) => p !== lead)] : [...plain];
  const shuffled = playful.filter((p) => p !== lead);
  for (let i = shuffled.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
  }
  const out: string[] = [];
  for (let i = 0; i < Math.max(plainList.length, shuffled.length); i++) {
    if (i < plainList.length) out.push(plainList[i]);
    if (i < shuffled.length) out.push(shuffled[i]);
  }
  return out;
}

export const ellipsisDelay = 260;
export const holdMs = 1500;
export const leaveMs = 240;

/** The wait before typing the character at `index` of a phrase: longer after a space. */
export const typingDelay = (phrase: string, index: number) =>
  index > 0 && phrase[index - 1] === ' ' ? 92 : 46 + ((index * 29) % 26);

export const stepOfText = (index: number, total: number) => `${Math.min(index + 1, total)} of ${total}`;
