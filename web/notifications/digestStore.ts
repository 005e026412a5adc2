// The stored change digest: parsed once, every change written back and told to subscribers.

import { useMemo } from 'react';
import { createStore, useStore } from '../lib/store';
import {
  cleanDigest,
  heldMarkIds,
  heldView,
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
import type { Assessment } from '../study/assessments/assessments';
import type { Unit } from '../study/data/studyMerge';

export const digestKey = 'lumora-digest';

const digest = createStore(() => cleanDigest(readJson(digestKey)));

export const readChangeDigest = digest.get;

function store(next: ChangeDigest): void {
  writeJson(digestKey, next);
  digest.set(next);
}

export const subscribeChangeDigest = digest.subscribe;

export const digestActions = {
  markAllSeen: () => store(markAllSeen(readChangeDigest())),
  markSeen: (which: { kinds?: DigestKind[]; ids?: string[] }) => store(markSeen(readChangeDigest(), which)),
  reveal: (itemId: string) => store(reveal(readChangeDigest(), itemId)),
  revealAssessment: (assessmentId: string) => store(revealAssessment(readChangeDigest(), assessmentId)),
  /** Folds a sync's snapshot in against the stored baseline. */
  update: (snapshot: DigestSnapshot) => store(updateDigest(readChangeDigest(), snapshot)),
};

export function useChangeDigest(): ChangeDigest {
  return useStore(digest);
}

/** Forgets the parsed copy, so the next read takes local storage again. */
export function resetChangeDigestForTests(): void {
  digest.reset();
}

/** The units and assessments with every mark not yet revealed held back, as the marks figures use them. */
export function useHeldView(units: readonly Unit[], assessments: readonly Assessment[]) {
  const current = useChangeDigest();
  return useMemo(
    () => heldView(units, assessments, heldMarkIds(current, assessments)),
    [units, assessments, current],
  );
}
