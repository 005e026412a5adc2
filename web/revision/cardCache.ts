// The day's cards are read once and kept; every save, delete or filing empties the cache, and the
// version tells the hooks to read again.
import { createStore } from '../lib/store';

export const cardSourcesVersion = createStore(0);
export const cardSourcesCache = new Map<string, Promise<unknown>>();

export function invalidateCardSources(): void {
  cardSourcesCache.clear();
  cardSourcesVersion.set((v) => v + 1);
}
