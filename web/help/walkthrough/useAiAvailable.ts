// Which AI provider the assistant can work through right now, or none.
import { useSyncExternalStore } from 'react';
import { useZazOptional } from '../../study/data/ZazProvider';
import { useSlots } from '../../shell/registry';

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

const notLoadedYet = () => notLoaded;

export function useAiAvailable(): string | null {
  const { subscribeProvidersStatus, getProvidersStatus } = useSlots();
  const store = useSyncExternalStore(
    subscribeProvidersStatus ?? noSubscription,
    getProvidersStatus ?? notLoadedYet,
    getProvidersStatus ?? notLoadedYet,
  );
  const zaz = useZazOptional();
  const route: AiRoute | null = zaz ? (zaz.live.ai ? { kind: 'own_key' } : { kind: 'none' }) : null;
  return aiAvailable(store, route);
}
