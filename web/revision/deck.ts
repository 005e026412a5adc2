// The deck: every reviewable card of the study sets and the week card notes, each with its
// schedule, and the order in which due cards are asked.
import type { CardStore } from './cardStore';
import { cardKey, legacySetKey } from './keys';
import { isDue, newSchedule, overdueDays, type CardSchedule } from './schedule';
import type { StudyCard, StudySet } from './studySet';
import type { WeekCard } from './weekCards';
import { weekLabel } from './weekNotes';

export interface ReviewEntry {
  key: string;
  legacyKey: string;
  card: StudyCard;
  /** The set the card belongs to; for a week card, a set made for its note. */
  set: StudySet;
  sched: CardSchedule;
  week: number | null;
  source: 'set' | 'cards';
  /** Made by the assistant and not yet taken into review. */
  pending: boolean;
}

/** The teaching week a set's file name begins with ("week 3", "Week_03", "week-12"), else null. */
export function weekOfFileName(name: string): number | null {
  const m = /^week[\s_-]*(\d{1,2})(?!\d)/i.exec(name);
  if (!m) return null;
  const n = Number(m[1]);
  return n >= 1 && n <= 13 ? n : null;
}

const fileName = (path: string) => path.slice(path.lastIndexOf('/') + 1);

function weekCardSet(card: WeekCard): StudySet {
  return {
    path: card.path,
    unit: card.unit,
    title: `${weekLabel(card.week)} ${card.kind} cards`,
    summary: '',
    cards: [],
    questions: [],
    ai: false,
    created: '',
    sources: [],
  };
}

export function reviewEntries(
  sets: readonly StudySet[],
  store: CardStore,
  day: string,
  weekCards: readonly WeekCard[] = [],
): ReviewEntry[] {
  const out: ReviewEntry[] = [];
  const lookup = (key: string, legacyKey: string, marker: CardSchedule | null) =>
    store[key] ?? store[legacyKey] ?? marker ?? newSchedule(day);
  for (const set of sets) {
    if (!set.path) continue;
    const week = weekOfFileName(fileName(set.path));
    for (const card of set.cards) {
      const key = cardKey(set.unit, card.front);
      const legacyKey = legacySetKey(set.path, card.front);
      out.push({
        key,
        legacyKey,
        card,
        set,
        sched: lookup(key, legacyKey, null),
        week,
        source: 'set',
        pending: set.ai && !store[key] && !store[legacyKey],
      });
    }
  }
  const made = new Map<string, StudySet>();
  for (const wc of weekCards) {
    const key = cardKey(wc.unit, wc.front);
    let set = made.get(wc.path);
    if (!set) made.set(wc.path, (set = weekCardSet(wc)));
    out.push({
      key,
      legacyKey: wc.id,
      card: { front: wc.front, back: wc.back },
      set,
      sched: lookup(key, wc.id, wc.marker),
      week: wc.week,
      source: 'cards',
      pending: false,
    });
  }
  return out;
}

/** The entries under review: no pending ones, and each card key once (a set's card first). */
export function activeEntries(...args: Parameters<typeof reviewEntries>): ReviewEntry[] {
  return active(reviewEntries(...args));
}

function active(entries: readonly ReviewEntry[]): ReviewEntry[] {
  const seen = new Set<string>();
  const out: ReviewEntry[] = [];
  for (const e of entries) {
    if (e.pending || seen.has(e.key)) continue;
    seen.add(e.key);
    out.push(e);
  }
  return out;
}

export type PendingEntry = Pick<ReviewEntry, 'key' | 'legacyKey' | 'card' | 'set' | 'week'>;

/** The assistant's cards waiting for the student to take them into review, each key once. */
export function pendingEntries(sets: readonly StudySet[], store: CardStore, day: string): PendingEntry[] {
  const all = reviewEntries(sets, store, day);
  const taken = new Set(active(all).map((e) => e.key));
  const out: PendingEntry[] = [];
  for (const e of all) {
    if (!e.pending || taken.has(e.key)) continue;
    taken.add(e.key);
    out.push({ key: e.key, legacyKey: e.legacyKey, card: e.card, set: e.set, week: e.week });
  }
  return out;
}

const showsProgress = (s: CardSchedule) =>
  s.reps !== 0 || s.lapses !== 0 || s.lastGrade !== null || s.interval !== 0;

/**
 * Moves a schedule found under an older key or in a marker to the card key, the first time the
 * card is seen; `changed` tells whether the store needs writing.
 */
export function migrateSchedules(
  store: CardStore,
  entries: readonly ReviewEntry[],
): { store: CardStore; changed: boolean } {
  let out: Record<string, CardSchedule> | null = null;
  for (const e of active(entries)) {
    if ((out ?? store)[e.key] || !showsProgress(e.sched)) continue;
    out ??= { ...store };
    out[e.key] = e.sched;
  }
  return { store: out ?? store, changed: out !== null };
}

/**
 * The keys to drop when a set is deleted: each card's older key, and its card key unless a card
 * that remains (in another set or a week note, taken into review or not) has the same key.
 */
export function keysToForget(set: StudySet, others: readonly ReviewEntry[], day: string): string[] {
  const kept = new Set(others.filter((e) => e.set.path !== set.path).map((e) => e.key));
  const mine = reviewEntries([set], {}, day);
  const out = new Set<string>();
  for (const e of mine) {
    out.add(e.legacyKey);
    if (!kept.has(e.key)) out.add(e.key);
  }
  return [...out];
}

/** The cards due on the day: most overdue first, then more lapses, older set, key. */
export function dueQueue(...args: Parameters<typeof reviewEntries>): ReviewEntry[] {
  const day = args[2];
  return activeEntries(...args)
    .filter((e) => isDue(e.sched, day))
    .map((e) => ({ e, late: overdueDays(e.sched, day) }))
    .sort(
      (a, b) =>
        b.late - a.late ||
        b.e.sched.lapses - a.e.sched.lapses ||
        (a.e.set.created < b.e.set.created ? -1 : a.e.set.created > b.e.set.created ? 1 : 0) ||
        (a.e.key < b.e.key ? -1 : a.e.key > b.e.key ? 1 : 0),
    )
    .map(({ e }) => e);
}

/** How many of a set's cards are due on the day, of how many. */
export function setDueCounts(set: StudySet, store: CardStore, day: string): { due: number; total: number } {
  const entries = activeEntries([set], store, day);
  return { due: entries.filter((e) => isDue(e.sched, day)).length, total: entries.length };
}

/** Entries per unit, most first; entries without a unit after units of the same count. */
export function dueByUnit(entries: readonly ReviewEntry[]): { unit: string | null; count: number }[] {
  const counts = new Map<string | null, number>();
  for (const e of entries) counts.set(e.set.unit, (counts.get(e.set.unit) ?? 0) + 1);
  return [...counts]
    .map(([unit, count]) => ({ unit, count }))
    .sort(
      (a, b) =>
        b.count - a.count ||
        (a.unit === null ? 1 : 0) - (b.unit === null ? 1 : 0) ||
        (a.unit ?? '').localeCompare(b.unit ?? ''),
    );
}
