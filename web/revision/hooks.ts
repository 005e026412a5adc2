// Hooks over the study sets and a unit's week notes, for the pages that show them.
import { useCallback, useEffect, useState } from 'react';
import { listStudySets, readUnitWeekNotes, type UnitWeekNote } from './sets';
import type { StudySet } from './studySet';

interface Loaded<T> {
  request: string;
  value: T;
  error: string | null;
}

function useLoaded<T>(request: string, load: () => Promise<T>, empty: T, fallback: string) {
  const [loaded, setLoaded] = useState<Loaded<T> | null>(null);
  useEffect(() => {
    let live = true;
    load().then(
      (value) => live && setLoaded({ request, value, error: null }),
      (e: unknown) =>
        live &&
        setLoaded({ request, value: empty, error: e instanceof Error && e.message ? e.message : fallback }),
    );
    return () => {
      live = false;
    };
    // The request text names everything the load depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [request]);
  const current = loaded?.request === request ? loaded : null;
  return { value: current?.value ?? empty, loading: current === null, error: current?.error ?? null };
}

const noSets: StudySet[] = [];
const noNotes: UnitWeekNote[] = [];

export function useStudySets(units: readonly string[] | null = null) {
  const [counter, setCounter] = useState(0);
  const key = units ? units.join(',') : '*';
  const { value, loading, error } = useLoaded(
    `${key}|${counter}`,
    () => listStudySets(units),
    noSets,
    'Could not read your study sets',
  );
  const reload = useCallback(() => setCounter((c) => c + 1), []);
  return { sets: value, loading, error, reload };
}

export function useUnitWeekNotes(unit: string) {
  const { value, loading, error } = useLoaded(
    unit,
    () => readUnitWeekNotes(unit),
    noNotes,
    'Could not read your notes',
  );
  return { notes: value, loading, error };
}
