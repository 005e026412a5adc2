// The day's study sets and week cards, read once and shared, and the counts the frame shows.
import { useEffect, useMemo, useState } from 'react';
import type { DueCard } from '../shell/contracts/revision';
import { useStore } from '../lib/store';
import { cardSourcesCache, cardSourcesVersion } from './cardCache';
import { gradeStoredCard, readCardStore, useCardStore, writeCardStore } from './cardStore';
import { activeEntries, dueQueue, migrateSchedules, reviewEntries } from './deck';
import { dayOf, isDue, reviewMinutes } from './schedule';
import { listStudySets } from './sets';
import type { StudySet } from './studySet';
import { readWeekCards, type WeekCard } from './weekCards';

export { invalidateCardSources } from './cardCache';

export interface CardSources {
  sets: StudySet[];
  weekCards: WeekCard[];
}

/** All study sets and week cards of the day, each failing to an empty list; one read per day. */
export function cardSources(day: string): Promise<CardSources> {
  let found = cardSourcesCache.get(day) as Promise<CardSources> | undefined;
  if (!found) {
    found = Promise.all([
      listStudySets().catch((): StudySet[] => []),
      readWeekCards(null, day).catch((): WeekCard[] => []),
    ]).then(([sets, weekCards]) => {
      // Schedules found under older keys or in markers move to the card keys once loaded.
      const store = readCardStore();
      const moved = migrateSchedules(store, reviewEntries(sets, store, day, weekCards));
      if (moved.changed) writeCardStore(moved.store);
      return { sets, weekCards };
    });
    cardSourcesCache.set(day, found);
  }
  return found;
}

/** The sources of the day, null until they arrive; read again when they are invalidated. */
function useSources(day: string): CardSources | null {
  const version = useStore(cardSourcesVersion);
  const [loaded, setLoaded] = useState<{ day: string; version: number; sources: CardSources } | null>(null);
  useEffect(() => {
    let live = true;
    void cardSources(day).then((sources) => {
      if (live) setLoaded({ day, version, sources });
    });
    return () => {
      live = false;
    };
  }, [day, version]);
  return loaded && loaded.day === day && loaded.version === version ? loaded.sources : null;
}

export interface CardsDueState {
  due: number;
  minutes: number;
  sets: number;
  loading: boolean;
}

/** Cards due on the date's local day over every unit, their review time and the number of sets. */
export function useCardsDue(date: Date): CardsDueState {
  const day = dayOf(date);
  const sources = useSources(day);
  const store = useCardStore();
  if (!sources) return { due: 0, minutes: 0, sets: 0, loading: true };
  const queue = dueQueue(sources.sets, store, day, sources.weekCards);
  return { due: queue.length, minutes: reviewMinutes(queue), sets: sources.sets.length, loading: false };
}

/** A unit's cards due by the date's day, and the weeks its cards come from. */
export function useUnitCardsDue(
  unit: string | null,
  date: Date,
): { due: number; minutes: number; weeks: ReadonlySet<number>; loading: boolean } {
  const day = dayOf(date);
  const sources = useSources(day);
  const store = useCardStore();
  if (!unit) return { due: 0, minutes: 0, weeks: new Set(), loading: false };
  if (!sources) return { due: 0, minutes: 0, weeks: new Set(), loading: true };
  const code = unit.toUpperCase();
  const mine = activeEntries(
    sources.sets.filter((s) => s.unit?.toUpperCase() === code),
    store,
    day,
    sources.weekCards.filter((c) => c.unit.toUpperCase() === code),
  );
  const weeks = new Set<number>();
  for (const e of mine) if (e.week !== null) weeks.add(e.week);
  const due = mine.filter((e) => isDue(e.sched, day));
  return { due: due.length, minutes: reviewMinutes(due), weeks, loading: false };
}

/** A unit's cards due on the date's day, in the order they are asked; null until the cards arrive. */
export function useUnitDueCards(unit: string, date: Date = new Date()): readonly DueCard[] | null {
  const day = dayOf(date);
  const sources = useSources(day);
  const store = useCardStore();
  return useMemo(() => {
    if (!sources) return null;
    const code = unit.toUpperCase();
    return dueQueue(
      sources.sets.filter((s) => s.unit?.toUpperCase() === code),
      store,
      day,
      sources.weekCards.filter((c) => c.unit.toUpperCase() === code),
    ).map((e) => ({ key: e.key, front: e.card.front, back: e.card.back }));
  }, [sources, store, day, unit]);
}

/** Grades a card on today's date. */
export function gradeCardToday(key: string, grade: number): void {
  gradeStoredCard(key, grade, dayOf(new Date()));
}
