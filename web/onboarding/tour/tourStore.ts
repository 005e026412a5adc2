// The welcome tour's state outside the component tree, and the record that it was seen.
import { createStore } from '../../lib/store';
import { readLocal, writeLocal } from '../../lib/storage';

export const tourStorageKey = 'lumora-tour';

export type TourEnd = 'finished' | 'skipped';
export type TourOrigin = 'update' | 'settings' | 'find' | 'setup';

export interface TourRecord {
  version: number;
  how: TourEnd;
  at: string;
}

export interface TourState {
  open: boolean;
  index: number;
  from: TourOrigin | null;
}

/** The stored record, or null for anything missing, unreadable or of another shape. */
export function readTourSeen(): TourRecord | null {
  const text = readLocal(tourStorageKey);
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { version, how, at } = value as Record<string, unknown>;
  if (typeof version !== 'number') return null;
  if (how !== 'finished' && how !== 'skipped') return null;
  if (typeof at !== 'string') return null;
  return { version, how, at };
}

export function saveTourSeen(how: TourEnd, at: Date = new Date()): void {
  const record: TourRecord = { version: 1, how, at: at.toISOString() };
  writeLocal(tourStorageKey, JSON.stringify(record));
}

/** Whether the tour opens by itself: in the app, not open, never seen, on Today. */
export function shouldAutoStartTour(
  record: TourRecord | null,
  pathname: string,
  today: string,
  installed: boolean,
  open: boolean,
): boolean {
  return installed && !open && record === null && pathname === today;
}

export interface TourStore {
  start(from: TourOrigin): void;
  go(index: number): void;
  end(how: TourEnd): void;
  get(): TourState;
  subscribe(listener: () => void): () => void;
}

const closed: TourState = { open: false, index: 0, from: null };

export function createTourStore(): TourStore {
  const state = createStore<TourState>(closed);
  return {
    start(from) {
      state.set({ open: true, index: 0, from });
    },
    go(index) {
      if (!state.get().open) return;
      state.set({ ...state.get(), index: Math.max(0, Math.floor(index)) });
    },
    end(how) {
      if (!state.get().open) return;
      saveTourSeen(how, new Date());
      state.set(closed);
    },
    get: state.get,
    subscribe: state.subscribe,
  };
}

export const tourStore = createTourStore();
