// Which AI provider the assistant can work through right now, or none.
import { useSyncExternalStore } from 'react';
import { assistant } from '../../shell/pieces/assistant';
import { useZazOptional } from '../../study/data/ZazProvider';

export type AiRoute = { kind: 'own_key'; provider?: string | null } | { kind: 'none' };

/** The store's active provider; before it has loaded, the live route's provider (Anthropic when it names none). */
export function aiAvailable(
  store: { status: { active: string | null } | null; loaded: boolean },
  route: AiRoute | null,
): string | null {
  if (store.status?.active) return store.status.active;
  if (store.loaded || !route || route.kind !== 'own_key') return null;
  return route.provider || 'anthropic';
}

const notLoaded = { status: null, loaded: false };
const noSubscription = () => () => {};

export function useAiAvailable(): string | null {
  const store = useSyncExternalStore(
    assistant.subscribeProvidersStatus ?? noSubscription,
    assistant.getProvidersStatus ?? (() => notLoaded),
    assistant.getProvidersStatus ?? (() => notLoaded),
  );
  const zaz = useZazOptional();
  const route: AiRoute | null = zaz ? (zaz.live.ai ? { kind: 'own_key' } : { kind: 'none' }) : null;
  return aiAvailable(store, route);
}
