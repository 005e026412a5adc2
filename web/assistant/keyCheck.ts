// The last key check per AI provider, in memory for the page load.

import { createStore, useStore } from '../lib/store';
import type { Advice } from '../platform/canvasAdvice';
import { words } from '../platform/words';

export interface KeyCheckResult {
  at: Date;
  ok: boolean;
  models: string[];
  rejected: boolean;
  /** The provider could not be asked (unreachable, or answered with an error): the key is untested. */
  unchecked?: boolean;
  fix: Advice | null;
}

export const keyCheckDesktopOnly: Omit<KeyCheckResult, 'at'> = {
  ok: false,
  models: [],
  rejected: false,
  fix: {
    title: 'This needs the Lumora desktop app.',
    body: `Open Lumora on ${words.yourComputer} to test your key.`,
  },
};

const results = createStore<Record<string, KeyCheckResult>>({});

export function recordKeyCheck(provider: string, result: KeyCheckResult): void {
  results.set((all) => ({ ...all, [provider]: result }));
}

export function clearKeyCheck(provider = 'anthropic'): void {
  results.set((all) => {
    if (!(provider in all)) return all;
    const { [provider]: _gone, ...rest } = all;
    void _gone;
    return rest;
  });
}

/** The last check of the provider given, else of the active one (Anthropic when none is). */
export function useKeyCheck(provider?: string | null, active?: string | null): KeyCheckResult | null {
  const all = useStore(results);
  return all[provider ?? active ?? 'anthropic'] ?? null;
}
