// Which university's calendar the dates follow. The university table and the choice itself
// belong to the frame; it hands them over through `setUniversitySource`. Until it does, no
// university is chosen and the default university's row stands.
import table from '../../../config/universities.json';

import { createStore } from '../../lib/store';

export interface UniversityRow {
  id: string;
  name: string;
  short: string;
  campus: string | null;
  /** The university's timetable service, when Lumora knows one. */
  timetable?: { name: string } | null;
}

export interface UniversitySource {
  /** The id in force (the chosen one, else the learning platform's), or null. */
  getUniversityId(): string | null;
  findUniversity(id: string): UniversityRow | null;
  /** Calls back whenever the university in force changes; answers the unsubscribe. */
  subscribe(listener: () => void): () => void;
  /** Makes the learning platform's university the one in force when the student chose none. */
  setCanvasUniversity?(id: string | null): void;
}

/** The default university, the table's first row. */
export const quenbyRow: UniversityRow = table.universities[0];

const noChoice: UniversitySource = {
  getUniversityId: () => null,
  findUniversity: (id) => (id === quenbyRow.id ? quenbyRow : null),
  subscribe: () => () => {},
};

const source = createStore<UniversitySource>(noChoice);

/** Installs the frame's university state; null goes back to "nothing chosen". */
export function setUniversitySource(next: UniversitySource | null): void {
  source.set(next ?? noChoice);
}

export function universityIdInForce(): string | null {
  return source.get().getUniversityId();
}

export function setCanvasUniversity(id: string | null): void {
  source.get().setCanvasUniversity?.(id);
}

export function findUniversityRow(id: string): UniversityRow | null {
  return source.get().findUniversity(id);
}

/** Follows both the university in force and a change of source. */
export function subscribeUniversity(listener: () => void): () => void {
  let stop = source.get().subscribe(listener);
  const stopSource = source.subscribe(() => {
    stop();
    stop = source.get().subscribe(listener);
    listener();
  });
  return () => {
    stop();
    stopSource();
  };
}
