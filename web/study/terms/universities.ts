// The universities Lumora knows, which one is in force in this window, and storing a choice.
import { useSyncExternalStore } from 'react';
import { createStore } from '../../lib/store';
import { writeSettingValue } from '../../lib/settingsFile';
import table from '../../../config/universities.json';
import { canvasBaseEvent, canvasHostBaseUrl, type CanvasHost } from '../../platform/canvasHosts';
import { setUniversitySource, type UniversityRow } from './universityInForce';

export interface TimetableEntry {
  name: string;
  url: string;
  steps: readonly string[];
  /** Shown when Connect was pressed without a link. */
  missing: string;
  /** Whether the animated timetable walkthrough fits this service. */
  walkthrough: boolean;
}

export type UniversityId = string;

export interface University extends UniversityRow {
  id: UniversityId;
  canvasHost: string | null;
  sample?: { units: readonly string[]; term: string };
  timetable: TimetableEntry | null;
}

export const universities: readonly University[] = table.universities.map(
  ({ id, name, short, campus, platform, sample, timetable }) => ({
    id,
    name,
    short,
    campus,
    canvasHost: platform?.host ?? null,
    ...(sample ? { sample } : {}),
    timetable,
  }),
);

export const universityIds: readonly UniversityId[] = universities.map((row) => row.id);

export function isUniversityId(value: unknown): value is UniversityId {
  return typeof value === 'string' && universityIds.includes(value);
}

export function findUniversity(id: string | null | undefined): University | null {
  return universities.find((row) => row.id === id) ?? null;
}

export const universityById = findUniversity;

const inForce = createStore<UniversityId | null>(null);

/** Calls back whenever the university in force changes; answers the unsubscribe. */
export const subscribeUniversityInForce = inForce.subscribe;

export function setCanvasUniversity(id: string | null | undefined): void {
  inForce.set(isUniversityId(id) ? id : null);
}

export function getUniversityId(): UniversityId | null {
  return inForce.get();
}

/** The university in force, or null while none is. */
export function useUniversity(): University | null {
  const id = useSyncExternalStore(subscribeUniversityInForce, getUniversityId, getUniversityId);
  return findUniversity(id);
}

export function defaultUniversity(): University {
  return findUniversity(inForce.get()) ?? universities[0];
}

/** Saves the platform's address, makes its university the one in force and tells the page. */
export async function storeUniversityChoice(row: CanvasHost): Promise<void> {
  await writeSettingValue('canvasBaseUrl', canvasHostBaseUrl(row));
  setCanvasUniversity(row.id);
  window.dispatchEvent(new Event(canvasBaseEvent));
}

export function joinList(words: readonly string[]): string {
  if (words.length <= 1) return words[0] ?? '';
  return `${words.slice(0, -1).join(', ')} and ${words[words.length - 1]}`;
}

/** Hands the table and the university in force to the study data's calendar. */
export function installUniversitySource(): void {
  setUniversitySource({
    getUniversityId,
    findUniversity,
    subscribe: subscribeUniversityInForce,
    setCanvasUniversity,
  });
}
