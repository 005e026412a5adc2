// The schedules of every card, kept in local storage apart from the notes, so that editing or
// moving a note never loses a card's history.
import { createStore, followStorageKey, useStore } from '../lib/store';
import { readLocal, writeLocal } from '../lib/storage';
import { newSchedule, nextSchedule, type CardSchedule } from './schedule';

export type CardStore = Readonly<Record<string, CardSchedule>>;

export const cardStoreKey = 'lumora-revise-sr';

const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function entry(v: unknown): CardSchedule | null {
  if (typeof v !== 'object' || v === null) return null;
  const r = v as Record<string, unknown>;
  if (typeof r.due !== 'string' || !num(r.interval) || !num(r.ease)) return null;
  const grade = r.lastGrade;
  return {
    due: r.due,
    interval: r.interval,
    ease: r.ease,
    reps: num(r.reps) ? r.reps : 0,
    lapses: num(r.lapses) ? r.lapses : 0,
    lastGrade: num(grade) ? grade : null,
  };
}

export function parseCardStore(raw: string | null): CardStore {
  if (!raw) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
  const out: Record<string, CardSchedule> = {};
  for (const [key, value] of Object.entries(parsed)) {
    const s = entry(value);
    if (s) out[key] = s;
  }
  return out;
}

// The parsed record with the text it came from: parsed again only when the text changes.
let cachedRaw: string | null | undefined;
const store = createStore<CardStore>(
  () => {
    cachedRaw = readLocal(cardStoreKey);
    return parseCardStore(cachedRaw);
  },
  { follow: () => followStorageKey(cardStoreKey, () => void readCardStore()) },
);

export function readCardStore(): CardStore {
  const current = store.get();
  const raw = readLocal(cardStoreKey);
  if (raw === cachedRaw) return current;
  cachedRaw = raw;
  const next = parseCardStore(raw);
  store.set(next);
  return next;
}

export function writeCardStore(next: CardStore): void {
  const raw = JSON.stringify(next);
  writeLocal(cardStoreKey, raw);
  cachedRaw = readLocal(cardStoreKey);
  // A write that storage refused still takes effect in this page until it is read again.
  store.set(next);
}

/** The store, drawn again on every write. */
export function useCardStore(): CardStore {
  return useStore(store);
}

/** Forgets the parsed record, for tests that change storage behind the store's back. */
export function resetCardStoreForTests(): void {
  cachedRaw = undefined;
  store.reset();
}

export function gradeCardIn(s: CardStore, key: string, grade: number, day: string): CardStore {
  return { ...s, [key]: nextSchedule(s[key] ?? newSchedule(day), grade, day) };
}

/** Grades one card into the stored schedules on the day. */
export function gradeStoredCard(key: string, grade: number, day: string): void {
  writeCardStore(gradeCardIn(readCardStore(), key, grade, day));
}

/** Gives each key without a schedule a new one due on the day; the same store when none was added. */
export function acceptCards(s: CardStore, keys: readonly string[], day: string): CardStore {
  let out: Record<string, CardSchedule> | null = null;
  for (const key of keys) {
    if ((out ?? s)[key]) continue;
    out ??= { ...s };
    out[key] = newSchedule(day);
  }
  return out ?? s;
}
