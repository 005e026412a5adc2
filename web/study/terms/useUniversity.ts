import { useSyncExternalStore } from 'react';
import { defaultUniversity } from './terms';
import { subscribeUniversity, type UniversityRow } from './universityInForce';

/** The university row in force, following changes of the choice. */
export function useUniversity(): UniversityRow {
  return useSyncExternalStore(subscribeUniversity, defaultUniversity, defaultUniversity);
}
