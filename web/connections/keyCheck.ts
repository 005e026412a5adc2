// The last key check per AI provider, in memory for the page load.

import { useSyncExternalStore } from 'react';
import type { Advice } from '../platform/canvasAdvice';

export interface KeyCheckResult {
  at: Date;
  ok: boolean;
  models: string[];
  rejected: boolean;
  fix: Advice | null;
}

export const keyCheckDesktopOnly: Omit<KeyCheckResult, 'at'> = {
  ok: false,
  models: [],
  rejected: false,
  fix: { title: 'This needs the Lumora desktop app.', body: 'Open Lumora on your Mac to test your key.' },
};

let results: Record<string, KeyCheckResult> = {};
const listeners = new Set<() => void>();

function tell(): void {
  for (const l of [...listeners]) l();
}

export function recordKeyCheck(provider: string, result: KeyCheckResult): void {
  results = { ...results, [provider]: result };
  tell();
}

export function clearKeyCheck(provider = 'anthropic'): void {
  if (!(provider in results)) return;
  const { [provider]: _gone, ...rest } = results;
  void _gone;
  results = rest;
  tell();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The last check of the provider given, else of the active one (Anthropic when none is). */
export function useKeyCheck(provider?: string | null, active?: string | null): KeyCheckResult | null {
  const all = useSyncExternalStore(
    subscribe,
    () => results,
    () => results,
  );
  return all[provider ?? active ?? 'anthropic'] ?? null;
}
