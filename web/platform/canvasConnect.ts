// Connecting the learning platform with a personal access token, and the site address it is for.

import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, isDesktopApp } from '../bridge';
import { canvasTokenFix, isTokenRejected, TokenError, type Advice } from './canvasAdvice';
import { canvasGetAll } from './canvasClient';
import { canvasBaseEvent, defaultCanvasBaseUrl, universityOfCanvasUrl } from './canvasHosts';
import { clearCanvasCache, canvasSync } from './canvasSync';
import { plural } from '../lib/text';
import { addDays } from '../study/terms/dates';
import { readCanvasBaseUrl, secretDelete, secretExists, secretSet } from '../study/data/studySettings';
import { isoDay, saveTokenExpiry, tokenMaxDays } from './tokenExpiry';
import { findUniversityRow, type UniversityRow } from '../study/terms/universityInForce';
import { useZazOptional } from '../study/data/ZazProvider';
import { words } from './words';

export const canvasTokenSteps = [
  'Sign in to Canvas and open Account, then Settings. Account is your picture at the top of the left bar.',
  'Scroll to Approved Integrations and press New Access Token.',
  'Type Lumora as the Purpose, then pick an expiry date and time. Canvas allows 90 days at most.',
  'Press Generate Token and copy the token now. Canvas shows it only once.',
  'Paste it into Lumora and press Connect.',
] as const;

export const connectionNames = ['Deadlines', 'Timetable', 'Notes folder'] as const;

export const emptyTokenAdvice: Advice = {
  title: 'Paste your token first.',
  body: 'Canvas shows it once, under Account, Settings, Approved Integrations.',
};

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** Asks the back end for a haptic pattern in the desktop app; failures do not matter. */
export function hapticFeedback(pattern = 'generic'): void {
  if (!isDesktopApp()) return;
  invoke('haptic', { pattern }).catch(() => {});
}

export interface ConnectOptions {
  refresh?: () => unknown;
  onSaved?: () => void;
  now?: Date;
}

/** What the platform says of a token before it is stored: only its status. */
async function checkTokenFirst(value: string): Promise<void> {
  let status: number;
  try {
    const answer = await invoke<{ status?: unknown }>('canvas_token_check', { token: value });
    status = typeof answer?.status === 'number' ? answer.status : 0;
  } catch (error) {
    throw new TokenError(canvasTokenFix(error, 'pasted'));
  }
  if (status >= 200 && status < 300) return;
  throw new TokenError(canvasTokenFix(`Canvas returned ${status}`, 'pasted'));
}

/** Saves and tests a pasted token; answers the line that says who is connected. */
export async function connectCanvasToken(
  token: string,
  { refresh, onSaved, now = new Date() }: ConnectOptions = {},
): Promise<string> {
  const value = token.trim();
  if (!value) throw new TokenError(emptyTokenAdvice);
  // A working token is only replaced by one the platform accepts: a typo must not lose both.
  const replacing = await secretExists('canvas_token');
  if (replacing) await checkTokenFirst(value);
  try {
    try {
      await secretSet('canvas_token', value);
    } catch {
      throw new TokenError({
        title: `Lumora couldn't save that to your ${words.keyring}.`,
        body: 'Quit and reopen Lumora, then try again.',
      });
    }
    onSaved?.();
    clearCanvasCache();
    try {
      const self: unknown = await canvasGetAll('users/self');
      const me =
        self && typeof self === 'object' && !Array.isArray(self) ? (self as Record<string, unknown>) : {};
      const snapshot = await canvasSync({ force: true });
      await saveTokenExpiry(isoDay(addDays(now, tokenMaxDays))).catch(() => {});
      const name = text(me.short_name) || text(me.name) || snapshot.me.name;
      return `Connected as ${name}. ${plural(snapshot.units.length, 'unit')} · ${plural(snapshot.assessments.length, 'deadline')}.`;
    } catch (error) {
      // A first token the platform refused is never kept; one that failed for other reasons stays.
      if (!replacing && isTokenRejected(error)) await secretDelete('canvas_token').catch(() => {});
      throw new TokenError(canvasTokenFix(error, 'pasted'));
    }
  } finally {
    void Promise.resolve(refresh?.()).catch(() => {});
  }
}

export type ConnectOutcome =
  | { state: 'idle' }
  | { state: 'running' }
  | { state: 'passed'; line: string }
  | { state: 'failed'; fix: Advice };

export function useCanvasConnect() {
  const zaz = useZazOptional();
  const [value, setValue] = useState('');
  const [outcome, setOutcome] = useState<ConnectOutcome>({ state: 'idle' });
  const running = useRef(false);
  const valueRef = useRef(value);
  valueRef.current = value;

  const connect = useCallback(async (): Promise<boolean> => {
    if (running.current) return false;
    if (!valueRef.current.trim()) {
      setOutcome({ state: 'failed', fix: emptyTokenAdvice });
      return false;
    }
    running.current = true;
    setOutcome({ state: 'running' });
    try {
      const line = await connectCanvasToken(valueRef.current, {
        refresh: zaz?.refresh,
        onSaved: () => setValue(''),
      });
      setOutcome({ state: 'passed', line });
      hapticFeedback('alignment');
      return true;
    } catch (error) {
      setOutcome({
        state: 'failed',
        fix: error instanceof TokenError ? error.fix : canvasTokenFix(error, 'pasted'),
      });
      hapticFeedback('generic');
      return false;
    } finally {
      running.current = false;
    }
  }, [zaz?.refresh]);

  const reset = useCallback(() => {
    setValue('');
    setOutcome({ state: 'idle' });
  }, []);

  return {
    value,
    setValue,
    outcome,
    connect,
    reset,
    busy: outcome.state === 'running',
    passed: outcome.state === 'passed',
  };
}

/** The `canvasBaseUrl` setting, the default address until it has been read. */
export function useCanvasBaseUrl(): string {
  const [base, setBase] = useState(defaultCanvasBaseUrl);
  useEffect(() => {
    let gone = false;
    const read = () => {
      if (!isDesktopApp()) return;
      void readCanvasBaseUrl().then((url) => {
        if (!gone) setBase(url);
      });
    };
    read();
    window.addEventListener(canvasBaseEvent, read);
    return () => {
      gone = true;
      window.removeEventListener(canvasBaseEvent, read);
    };
  }, []);
  return base;
}

export function useCanvasUniversity(): UniversityRow | null {
  const row = universityOfCanvasUrl(useCanvasBaseUrl());
  return row ? findUniversityRow(row.id) : null;
}

export function canvasProfileSettingsUrl(address: string = defaultCanvasBaseUrl): string {
  return `${address.trim().replace(/\/+$/, '')}/profile/settings`;
}
