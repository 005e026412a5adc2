// The AI keys as Settings, the wizard and the privacy page read them: the providers status, key
// checks and saving a key.

import { useEffect, useSyncExternalStore } from 'react';
import { isDesktopApp } from '../bridge';
import {
  aiKeyCheck,
  aiKeySet,
  aiProviderSelect,
  aiProvidersStatus,
  getProvidersStatus,
  keyProblemText,
  providerCompanies,
  subscribeProvidersStatus,
  type ProviderId,
  type ProvidersStatus,
} from './providers';
import {
  clearKeyCheck,
  keyCheckDesktopOnly,
  recordKeyCheck,
  useKeyCheck,
  type KeyCheckResult,
} from './keyCheck';
import { useZazOptional } from '../study/data/ZazProvider';
import type { ConnectionTone } from '../ui/status';
import type { Fix } from '../ui/fix';
import { words } from '../platform/words';

export { clearKeyCheck };

let asked = false;

/** The providers status and whether it has been looked for (at once outside the desktop app). */
export function useProvidersStatus(): { status: ProvidersStatus | null; ready: boolean } {
  const snap = useSyncExternalStore(subscribeProvidersStatus, getProvidersStatus, getProvidersStatus);
  const desktop = isDesktopApp();
  useEffect(() => {
    if (!desktop || asked || getProvidersStatus().loaded) return;
    asked = true;
    aiProvidersStatus().catch(() => {});
  }, [desktop]);
  return { status: snap.status, ready: !desktop || snap.loaded };
}

/** For tests: let the next hook ask for the status again. */
export function resetStatusRequest(): void {
  asked = false;
}

/** The last check of the provider given, else of the active provider, else of Anthropic. */
export function useProviderKeyCheck(provider?: ProviderId | null): KeyCheckResult | null {
  const { status } = useProvidersStatus();
  return useKeyCheck(provider, status?.active ?? null);
}

function fixOf(provider: ProviderId, detail: string | undefined): Fix {
  const text = keyProblemText(provider, detail);
  if (detail === 'rejected' || detail === 'no_key') return text;
  return { ...text, next: detail === 'billing' ? 'both' : 'retry' };
}

/** A check that never got the provider's verdict on the key. */
const couldNotAsk = (detail: string | undefined) =>
  detail === 'unreachable' || detail?.startsWith('status:') === true;

/** Checks a provider's key and keeps the result for the page; `candidate` tries a key not stored. */
export async function checkProviderKey(provider: ProviderId, candidate?: string): Promise<KeyCheckResult> {
  let result: KeyCheckResult;
  if (!isDesktopApp()) result = { at: new Date(), ...keyCheckDesktopOnly };
  else {
    const answer = await aiKeyCheck(provider, candidate);
    result = {
      at: new Date(),
      ok: answer.ok,
      models: answer.models,
      fix: answer.ok ? null : (fixOf(provider, answer.detail) as KeyCheckResult['fix']),
      rejected: !answer.ok && answer.detail === 'rejected',
      unchecked: !answer.ok && couldNotAsk(answer.detail),
    };
  }
  if (candidate === undefined) recordKeyCheck(provider, result);
  return result;
}

export const couldNotSaveKey: Fix = {
  title: `Lumora couldn't save that to your ${words.keyring}.`,
  body: 'Quit and reopen Lumora, then try again.',
};

export type SaveKeyOutcome =
  | { kind: 'empty'; fix: Fix }
  | { kind: 'unsaved'; fix: Fix }
  | { kind: 'rejected'; fix: Fix; result: KeyCheckResult }
  | { kind: 'saved'; result: KeyCheckResult };

/**
 * Saves a typed key and checks it. The key is tried before it is stored, so one the provider
 * refuses leaves the keychain as it was: no key for a first key, the working one for a
 * replacement.
 */
export async function saveProviderKey(provider: ProviderId, typed: string): Promise<SaveKeyOutcome> {
  const key = typed.trim();
  if (!key)
    return {
      kind: 'empty',
      fix: {
        title: 'Paste your key first.',
        body: `It comes from ${providerCompanies[provider]}'s site, under API keys.`,
      },
    };
  // Outside the desktop app there is no keychain to save to.
  if (!isDesktopApp()) return { kind: 'unsaved', fix: keyCheckDesktopOnly.fix as Fix };
  const tried = await checkProviderKey(provider, key);
  if (tried.rejected)
    return {
      kind: 'rejected',
      fix: (tried.fix as Fix | null) ?? keyProblemText(provider, 'rejected'),
      result: tried,
    };
  try {
    await aiKeySet(provider, key);
    await aiProviderSelect(provider);
  } catch {
    return { kind: 'unsaved', fix: couldNotSaveKey };
  }
  // The stored key is the one just tried: its result is the stored key's now.
  recordKeyCheck(provider, tried);
  return { kind: 'saved', result: tried };
}

/** Attention after a rejected or unfinished check of the active provider; connected with an active key. */
export function aiTone(active: ProviderId | null, rejected: boolean, liveAi = false): ConnectionTone {
  if (rejected && active) return 'attention';
  return active || liveAi ? 'connected' : 'off';
}

export function useAiKeyUnchecked(): boolean {
  return useProviderKeyCheck()?.unchecked === true;
}

export function useAiTone(): ConnectionTone {
  const { status } = useProvidersStatus();
  const zaz = useZazOptional();
  const active = status?.active ?? null;
  const check = useKeyCheck(active, active);
  // Before the status arrives the app data knows whether a key works.
  return aiTone(
    active,
    check?.rejected === true || check?.unchecked === true,
    status ? false : zaz?.live.ai === true,
  );
}
