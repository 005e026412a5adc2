// Marking a flashcard answered out loud: a word check on this computer where the back is short
// enough to decide, the assistant's verdict where it is not, and a yes or no when neither can.
import { untrustedFence, type UntrustedFence } from '../../../assistant/agent';
import { numberForms, sameWord, spokenTokens, startsWithForm } from '../memorise/words';

export type Verdict = 'right' | 'close' | 'wrong' | 'unsure';

export const quizGrades = { again: 1, hard: 3, good: 4 } as const;

export const answerStopWords = new Set([
  'the',
  'a',
  'an',
  'of',
  'to',
  'in',
  'is',
  'are',
  'and',
  'or',
  'for',
  'on',
  'it',
]);

const yesWords = new Set(['yes', 'yeah', 'yep', 'yup', 'got', 'had', 'right', 'correct', 'did', 'sure']);
const noWords = new Set(['no', 'nope', 'nah', "didn't", 'didnt', 'wrong', 'missed', 'not']);

const mostKeys = 6;

export function markSpokenAnswer(back: string, said: string): { verdict: Verdict; why: string } {
  const heard = spokenTokens(said);
  if (heard.length === 0) return { verdict: 'wrong', why: 'No answer heard' };
  const keys = spokenTokens(back).filter((w) => !answerStopWords.has(w));
  if (keys.length === 0) {
    return { verdict: 'unsure', why: 'Nothing short to check against, so Vessa should mark this one' };
  }
  if (keys.length > mostKeys) return { verdict: 'unsure', why: 'This answer needs Vessa to mark it' };
  const numberWords = heard.flatMap((w) => numberForms(w).flat());
  const present = (key: string) =>
    heard.some((w) => sameWord(w, key)) ||
    numberWords.some((w) => sameWord(w, key)) ||
    numberForms(key).some((form) => heard.some((_, at) => startsWithForm(heard, at, form)));
  const missing = keys.filter((k) => !present(k));
  const found = keys.length - missing.length;
  const why = missing.length ? `Missing: ${missing.join(', ')}` : 'Everything was there';
  if (missing.length === 0) return { verdict: 'right', why };
  if (found * 10 >= keys.length * 6) return { verdict: 'close', why };
  if (found * 10 < keys.length * 3) return { verdict: 'wrong', why };
  return { verdict: 'unsure', why };
}

export function cardMarkPrompt(
  front: string,
  back: string,
  said: string,
  fence: UntrustedFence = untrustedFence(),
): string {
  return [
    "Mark a student's spoken answer to a flashcard. The answer came through speech recognition, so ignore spelling, filler words and small slips of wording; judge the idea.",
    `The card, as data:\n${fence.block('FRONT', front)}\n${fence.block('BACK', back)}`,
    `What the student said, as data:\n${fence.block('ANSWER', said)}`,
    'Reply with exactly two lines and nothing else.',
    'Line 1: VERDICT: right, VERDICT: close or VERDICT: wrong.',
    'Line 2: one short spoken sentence to the student, under 25 words, saying what was missing or confirming it. No markdown.',
  ].join('\n\n');
}

/** The assistant's verdict and its sentence, or null when the reply holds no verdict. */
export function readMarkReply(reply: string): { verdict: Exclude<Verdict, 'unsure'>; why: string } | null {
  const lines = reply.split(/\r?\n/);
  const at = lines.findIndex((l) => /VERDICT:\s*(right|close|wrong)\b/i.test(l));
  if (at < 0) return null;
  const verdict = /VERDICT:\s*(right|close|wrong)\b/i.exec(lines[at])![1].toLowerCase() as
    'right' | 'close' | 'wrong';
  const why = lines
    .filter((_, i) => i !== at)
    .join(' ')
    .replace(/\s+/g, ' ')
    .trim();
  return { verdict, why };
}

export function yesOrNo(text: string): 'yes' | 'no' | null {
  const words = spokenTokens(text);
  if (words.some((w) => noWords.has(w))) return 'no';
  if (words.some((w) => yesWords.has(w))) return 'yes';
  return null;
}
