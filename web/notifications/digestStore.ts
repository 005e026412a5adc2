// The stored change digest: parsed once, every change written back and told to subscribers.

import { useSyncExternalStore } from 'react';
import {
  cleanDigest,
  markAllSeen,
  markSeen,
  reveal,
  revealAssessment,
  updateDigest,
  type ChangeDigest,
  type DigestKind,
  type DigestSnapshot,
} from './changeDigest';
import { readJson, writeJson } from '../study/data/studyStorage';

export const digestKey = 'lumora-digest';

let current: ChangeDigest | null = null;
const listeners = new Set<() => void>();

export function readChangeDigest(): ChangeDigest {
  if (!current) current = cleanDigest(readJson(digestKey));
  return current;
}

function store(next: ChangeDigest): void {
  current = next;
  writeJson(digestKey, next);
  for (const listener of [...listeners]) listener();
}

export function subscribeChangeDigest(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const digestActions = {
  markAllSeen: () => store(markAllSeen(readChangeDigest())),
  markSeen: (which: { kinds?: DigestKind[]; ids?: string[] }) => store(markSeen(readChangeDigest(), which)),
  reveal: (itemId: string) => store(reveal(readChangeDigest(), itemId)),
  revealAssessment: (assessmentId: string) => store(revealAssessment(readChangeDigest(), assessmentId)),
  /** Folds a sync's snapshot in against the stored baseline. */
  update: (snapshot: DigestSnapshot) => store(updateDigest(readChangeDigest(), snapshot)),
};

export function useChangeDigest(): ChangeDigest {
  return useSyncExternalStore(subscribeChangeDigest, readChangeDigest, readChangeDigest);
}

/** Forgets the parsed copy, so the next read takes local storage again. */
export function resetChangeDigestForTests(): void {
  current = null;
  listeners.clear();
}
