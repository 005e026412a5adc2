// Distilling a conversation, or one message, into a memory note by plain text rules.
import { sydneyDate } from '../../notes/workspaces';
import { chatTitle, markdownToPlain, sentencesOf, slugify } from '../chats/text';
import { addPoint } from './points';
import { maxEstablished, maxOpenThreads, type MemoryNote } from './notes';
import { stripMemoryTags } from './tags';

export type MemoryDraft = Omit<MemoryNote, 'path'>;

const words = (list: string) => list.split('|').join('|');

const unsettled = new RegExp(
  '\\bstill (?:' +
    words('need|needs|unknown|open|missing|unconfirmed|unclear|unresolved|undecided|outstanding|tbc') +
    ')\\b|\\bnot (?:yet|confirmed|decided|known)\\b|\\b(?:' +
    words(
      'unconfirmed|unresolved|undecided|to be confirmed|tbc|to confirm|to check|waiting on|unclear|once you|next step|outstanding|missing|assume|assumption|placeholder',
    ) +
    ')\\b',
  'i',
);

const factWord = new RegExp(
  '\\b(?:' +
    words(
      'is|are|was|were|has|have|had|does|do|did|will|must|needs?|requires?|means?|shows?|sits?|counts?|carries|costs?|due|worth|weighs?|totals?|equals?|covers?|uses?|includes?|excludes?|allows?|bans?|opens?|closes?|starts?|ends?|marks?|score|scored|size|sized|pinned|set at|capped at|based on',
    ) +
    ')\\b',
  'i',
);

const concrete =
  /\d|\b[A-Za-z]{4}\d{4}\b|%|\$|weeks?\b|semester|monday|tuesday|wednesday|thursday|friday|saturday|sunday|jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec/i;

const filler = new RegExp(
  '^(?:' +
    words(
      "sure|ok|okay|right|got it|of course|happy to|no worries|great question|good question|thanks|you're welcome|here'?s|here are|let me|i'?ll|i'?m going to|i can|i cannot|i can'?t|i don'?t|i'?d|i would|i'?ve|as an ai|based on (?:the|your) (?:above|following)|in short|in summary|to summarise|to summarize|in conclusion|that said|hope (?:this|that) helps|shall i|would you like|do you want|want me to|anything else|let me know|tell me",
    ) +
    ')\\b',
  'i',
);

export function isUnsettled(sentence: string): boolean {
  return unsettled.test(sentence) && !sentence.endsWith('?');
}

export function isFiller(sentence: string): boolean {
  return filler.test(sentence);
}

export function isFact(sentence: string): boolean {
  if (sentence.length < 25 || sentence.length > 400 || sentence.endsWith('?') || isFiller(sentence))
    return false;
  return factWord.test(sentence) || concrete.test(sentence);
}

function unitsIn(text: string, unitCodes: readonly string[]): string[] {
  const upper = text.toUpperCase();
  return unitCodes
    .map((u) => u.toUpperCase())
    .filter((u, i, all) => upper.includes(u) && all.indexOf(u) === i);
}

function idOf(topic: string, now: Date): string {
  return `${sydneyDate(now)}-${slugify(topic)}`;
}

interface Turn {
  role: string;
  text: string;
}

export function distilChat(
  turns: readonly Turn[],
  unitCodes: readonly string[],
  conversationId: string | null,
  now = new Date(),
): MemoryDraft {
  const spoken = turns.filter((t) => t.text.trim() !== '');
  const established: string[] = [];
  const openThreads: string[] = [];
  const full = () => established.length >= maxEstablished && openThreads.length >= maxOpenThreads;
  const answers = spoken.filter((t) => t.role === 'assistant').reverse();
  walk: for (const answer of answers) {
    for (const sentence of sentencesOf(markdownToPlain(stripMemoryTags(answer.text).text))) {
      if (isUnsettled(sentence)) addPoint(openThreads, sentence, maxOpenThreads);
      else if (isFact(sentence)) addPoint(established, sentence, maxEstablished);
      if (full()) break walk;
    }
  }
  const last = spoken[spoken.length - 1];
  if (last?.role === 'user') addPoint(openThreads, markdownToPlain(last.text), maxOpenThreads);
  const topic = chatTitle(spoken);
  const at = now.toISOString();
  return {
    id: idOf(topic, now),
    topic,
    units: unitsIn(spoken.map((t) => t.text).join('\n'), unitCodes),
    conversationId,
    turns: spoken.length,
    established,
    openThreads,
    created: at,
    updated: at,
  };
}

/** A note of one answer the student asked Vessa to remember. */
export function distilMessage(
  text: string,
  question: string | null,
  unitCodes: readonly string[],
  conversationId: string | null,
  now = new Date(),
): MemoryDraft {
  const plain = markdownToPlain(stripMemoryTags(text).text);
  const established: string[] = [];
  for (const s of sentencesOf(plain)) {
    if (s.length >= 12 && s.length <= 400 && !s.endsWith('?') && !isFiller(s))
      addPoint(established, s, maxEstablished);
  }
  if (established.length === 0) addPoint(established, plain, maxEstablished);
  const topic = chatTitle([{ role: 'user', text: question?.trim() ? question : plain }]);
  const at = now.toISOString();
  return {
    id: idOf(topic, now),
    topic,
    units: unitsIn(`${question ?? ''}\n${text}`, unitCodes),
    conversationId,
    turns: 1,
    established,
    openThreads: [],
    created: at,
    updated: at,
  };
}
