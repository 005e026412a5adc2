// The student's limits on AI: No-AI mode and the units with AI off, kept in local storage and
// followed by every window, so a change in one shows in all at once.

import { useSyncExternalStore } from 'react';

export const aiPolicyKey = 'lumora-ai-policy';

export interface AiPolicy {
  noAi: boolean;
  /** Unit codes with AI off, trimmed, in capitals, sorted. */
  unitsOff: string[];
}

const empty: AiPolicy = { noAi: false, unitsOff: [] };

const cleanCode = (code: string) => code.trim().toUpperCase();

function parse(text: string | null): AiPolicy {
  if (!text) return empty;
  try {
    const raw = JSON.parse(text) as { noAi?: unknown; unitsOff?: unknown };
    const codes = Array.isArray(raw.unitsOff)
      ? raw.unitsOff
          .filter((c): c is string => typeof c === 'string')
          .map(cleanCode)
          .filter(Boolean)
      : [];
    return { noAi: raw.noAi === true, unitsOff: [...new Set(codes)].sort() };
  } catch {
    return empty;
  }
}

function read(): AiPolicy {
  try {
    return parse(localStorage.getItem(aiPolicyKey));
  } catch {
    return empty;
  }
}

let policy: AiPolicy | null = null;
const followers = new Set<() => void>();

function current(): AiPolicy {
  policy ??= read();
  return policy;
}

function tell(): void {
  for (const f of [...followers]) f();
}

function write(next: AiPolicy): void {
  policy = next;
  try {
    localStorage.setItem(aiPolicyKey, JSON.stringify(next));
  } catch {
    // The page keeps the change for this load.
  }
  tell();
}

function onStorage(event: StorageEvent): void {
  if (event.key !== null && event.key !== aiPolicyKey) return;
  policy = read();
  tell();
}

function subscribe(listener: () => void): () => void {
  if (followers.size === 0 && typeof window !== 'undefined') window.addEventListener('storage', onStorage);
  followers.add(listener);
  return () => {
    followers.delete(listener);
    if (followers.size === 0 && typeof window !== 'undefined')
      window.removeEventListener('storage', onStorage);
  };
}

export function useAiPolicy(): AiPolicy {
  return useSyncExternalStore(subscribe, current, current);
}

export function isNoAiMode(): boolean {
  return current().noAi;
}

export function setNoAiMode(on: boolean): void {
  if (current().noAi === on) return;
  write({ ...current(), noAi: on });
}

export function isAiOnForUnit(code: string): boolean {
  return !current().unitsOff.includes(cleanCode(code));
}

export function setAiForUnit(code: string, on: boolean): void {
  const c = cleanCode(code);
  if (!c || isAiOnForUnit(c) === on) return;
  const off = on ? current().unitsOff.filter((x) => x !== c) : [...current().unitsOff, c].sort();
  write({ ...current(), unitsOff: off });
}

/** For tests: read the store again. */
export function reloadAiPolicy(): void {
  policy = null;
  tell();
}
