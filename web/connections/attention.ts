// Which connection row gets the primary button: the first one, top to bottom, that needs the
// student. Only one row at a time shouts.

import { createContext, useContext } from 'react';
import type { ConnectionTone } from '../ui/status';

export type ConnectionId = 'canvas' | 'timetable' | 'canvas-feed' | 'notes' | 'ai';

export interface AttentionFacts {
  canvas: ConnectionTone;
  timetableStored: boolean;
  timetableError: unknown;
  feedError: unknown;
  ai: ConnectionTone;
}

export function firstAttention(facts: AttentionFacts): ConnectionId | null {
  if (facts.canvas === 'attention') return 'canvas';
  if (facts.timetableStored && facts.timetableError) return 'timetable';
  if (facts.feedError) return 'canvas-feed';
  if (facts.ai === 'attention') return 'ai';
  return null;
}

export const FirstAttentionContext = createContext<ConnectionId | null>(null);

export function useIsFirstAttention(id: ConnectionId): boolean {
  return useContext(FirstAttentionContext) === id;
}
