// The deck every revision view works from: the study sets and week cards with their schedules,
// narrowed to one unit or not, with today's queue, the cards waiting for approval and the day the
// next cards come back.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { readCardStore, useCardStore, writeCardStore, type CardStore } from './cardStore';
import {
  activeEntries,
  dueQueue,
  migrateSchedules,
  pendingEntries,
  reviewEntries,
  type PendingEntry,
  type ReviewEntry,
} from './deck';
import { useStudySets } from './hooks';
import { dayOf } from './schedule';
import type { StudySet } from './studySet';
import { readWeekCards, type WeekCard } from './weekCards';

export interface ReviseDeck {
  setsState: ReturnType<typeof useStudySets>;
  allSets: readonly StudySet[];
  sets: readonly StudySet[];
  legacyAll: readonly WeekCard[];
  schedules: CardStore;
  everyCard: readonly ReviewEntry[];
  cards: readonly ReviewEntry[];
  queue: readonly ReviewEntry[];
  pending: readonly PendingEntry[];
  nextDue: Date | null;
  refreshLegacy: () => void;
}

const sameUnit = (a: string | null | undefined, b: string) => (a ?? '').toUpperCase() === b;

/** The earliest due day after the given one, at that day's local midnight. */
export function nextDueDate(entries: readonly { sched: { due: string } }[], day: string): Date | null {
  let best: string | null = null;
  for (const e of entries) if (e.sched.due > day && (best === null || e.sched.due < best)) best = e.sched.due;
  if (!best) return null;
  const [y, m, d] = best.split('-').map(Number);
  return new Date(y, m - 1, d);
}

export function useReviseSets(unit: string | null, today: Date): ReviseDeck {
  const day = dayOf(today);
  const setsState = useStudySets();
  const schedules = useCardStore();
  const [legacy, setLegacy] = useState<{ key: string; cards: WeekCard[] } | null>(null);
  const [round, setRound] = useState(0);
  const legacyKey = `${day}|${round}`;
  useEffect(() => {
    let live = true;
    readWeekCards(null, day).then(
      (cards) => live && setLegacy({ key: legacyKey, cards }),
      () => live && setLegacy({ key: legacyKey, cards: [] }),
    );
    return () => {
      live = false;
    };
  }, [day, legacyKey]);
  const refreshLegacy = useCallback(() => setRound((r) => r + 1), []);
  // The list shown stays until a new read arrives, so a refresh does not blank the deck.
  const legacyAll = useMemo(() => legacy?.cards ?? [], [legacy]);
  const allSets = setsState.sets;

  // Schedules kept under older keys or in card markers move to the card keys once any view opens.
  useEffect(() => {
    if (setsState.loading) return;
    const store = readCardStore();
    const moved = migrateSchedules(store, reviewEntries(allSets, store, day, legacyAll));
    if (moved.changed) writeCardStore(moved.store);
  }, [allSets, legacyAll, day, setsState.loading]);

  return useMemo(() => {
    const code = unit?.toUpperCase() ?? null;
    const sets = code ? allSets.filter((s) => sameUnit(s.unit, code)) : allSets;
    const weekCards = code ? legacyAll.filter((c) => sameUnit(c.unit, code)) : legacyAll;
    const everyCard = activeEntries(allSets, schedules, day, legacyAll);
    const cards = code ? everyCard.filter((e) => sameUnit(e.set.unit, code)) : everyCard;
    return {
      setsState,
      allSets,
      sets,
      legacyAll,
      schedules,
      everyCard,
      cards,
      queue: dueQueue(sets, schedules, day, weekCards),
      pending: pendingEntries(sets, schedules, day),
      nextDue: nextDueDate(cards, day),
      refreshLegacy,
    };
  }, [unit, allSets, legacyAll, schedules, day, setsState, refreshLegacy]);
}
