// What the top-bar button says on its own now and then: built for the moment, each at most once
// a day, and only when nothing else wants the student's attention.
import { keyHint } from '../../platform/keys';

export const saidKey = 'lumora-vessa-said';
export const quipCheckMs = 30_000;
export const quipShowMs = 5000;
export const quipFadeMs = 260;

export interface QuipMoment {
  now: Date;
  /** The teaching week, or null outside teaching. */
  week: number | null;
  firstName: string | null;
}

export function quipList({ now, week, firstName }: QuipMoment): string[] {
  const hour = now.getHours();
  const name = firstName ? `, ${firstName}.` : '.';
  const list: string[] = [];
  if (hour >= 23 || hour < 4) list.push("It's late. Tomorrow-you says thanks for sleeping.");
  else list.push(`${hour < 12 ? 'Morning' : hour < 18 ? 'Afternoon' : 'Evening'}${name}`);
  if (week !== null)
    list.push(week >= 11 ? `Week ${week}. The home stretch.` : `Week ${week}. You've got this.`);
  if (now.getDay() === 1) list.push('New week, clean slate.');
  if (now.getDay() === 5) list.push('Friday. Nearly there.');
  list.push(
    'Ask me anything about your units.',
    `Psst. ${keyHint('Mod+J')} opens me from anywhere.`,
    "Water break? I'll keep an eye on things.",
    'Stretch. Your back will thank you.',
    "Flashcards from a week's notes? Just ask.",
    "I'm here if you need me.",
    'Clicking me is allowed, you know.',
    'Still here. Still a gumdrop.',
  );
  return list;
}

/** The device's local date, YYYY-MM-DD. */
export const localDay = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

interface Said {
  date: string;
  said: string[];
}

function readSaid(day: string, storage: Storage | undefined): string[] {
  try {
    const value = JSON.parse(storage?.getItem(saidKey) ?? 'null') as Said | null;
    return value && value.date === day && Array.isArray(value.said)
      ? value.said.filter((s) => typeof s === 'string')
      : [];
  } catch {
    return [];
  }
}

/** The first quip of the moment not yet said today, recorded as said; null when all were. */
export function takeQuip(
  moment: QuipMoment,
  storage: Storage | undefined = globalThis.localStorage,
): string | null {
  const day = localDay(moment.now);
  const said = readSaid(day, storage);
  const quip = quipList(moment).find((q) => !said.includes(q)) ?? null;
  if (quip) {
    try {
      storage?.setItem(saidKey, JSON.stringify({ date: day, said: [...said, quip] }));
    } catch {
      // Storage may be full or off; the quip is still said.
    }
  }
  return quip;
}

export interface QuipGate {
  visible: boolean;
  busy: boolean;
  /** Milliseconds since the button appeared, since the last quip (null when none yet) and the last key press. */
  sinceShown: number;
  sinceQuip: number | null;
  sinceKey: number | null;
}

export const mayQuip = (g: QuipGate) =>
  g.visible &&
  !g.busy &&
  g.sinceShown >= 180_000 &&
  (g.sinceQuip === null || g.sinceQuip >= 480_000) &&
  (g.sinceKey === null || g.sinceKey >= 20_000);
