// When the student's learning-platform token expires, and the warnings before it does.

import { createStore, useStore } from '../lib/store';
import { addDays, daysBetween, isoDate, shortDateYear } from '../study/terms/dates';
import { readStudySetting, writeStudySetting } from '../study/data/studySettings';

export type TokenExpiryState =
  { kind: 'unknown' } | { kind: 'expired' | 'soon' | 'ok'; on: Date; days: number };

export const tokenMaxDays = 90;

/** The expiry setting's form of a day, "YYYY-MM-DD". */
export const isoDay = isoDate;

/** A real calendar date in exactly the form "YYYY-MM-DD", or null. */
export function parseIsoDay(text: string | null | undefined): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text ?? '');
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(y, mo - 1, d);
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d ? date : null;
}

export function tokenExpiryState(text: string | null | undefined, now: Date = new Date()): TokenExpiryState {
  const on = parseIsoDay(text);
  if (!on) return { kind: 'unknown' };
  const days = daysBetween(now, on);
  return { kind: days < 0 ? 'expired' : days <= 7 ? 'soon' : 'ok', on, days };
}

export function inDaysText(days: number): string {
  if (days <= 0) return 'today';
  if (days === 1) return 'tomorrow';
  return `in ${days} days`;
}

export function tokenExpiryText(state: TokenExpiryState, now: Date = new Date()): string {
  switch (state.kind) {
    case 'unknown':
      return '';
    case 'ok':
      return `token expires ${shortDateYear(state.on, now)}`;
    case 'soon':
      return `token expires ${inDaysText(state.days)}`;
    case 'expired':
      return `token expired ${shortDateYear(state.on, now)}`;
  }
}

/** What is wrong with a typed expiry date, or null when it is fine (empty included). */
export function tokenExpiryProblem(text: string, now: Date = new Date()): string | null {
  if (text.trim() === '') return null;
  const on = parseIsoDay(text.trim());
  if (!on) return "That isn't a date.";
  const latest = addDays(now, tokenMaxDays);
  if (daysBetween(latest, on) > 0)
    return `Canvas allows 90 days at most, so it can't be later than ${shortDateYear(latest, now)}.`;
  return null;
}

export interface TokenExpiryNotification {
  id: string;
  title: string;
  body: string;
}

export function tokenExpiryNotification(
  text: string | null | undefined,
  now: Date = new Date(),
  enabled = true,
): TokenExpiryNotification | null {
  const state = tokenExpiryState(text, now);
  if (!enabled || state.kind !== 'soon') return null;
  return {
    id: `canvas-token:${isoDay(state.on)}`,
    title: `Your Canvas token expires ${inDaysText(state.days)}`,
    body: 'Make a new one in Lumora before then and Canvas keeps syncing. It takes about a minute.',
  };
}

// The stored expiry, read once when a component first follows it and shared by all of them.

let reading: Promise<void> | null = null;

function readOnce(): void {
  if (reading) return;
  reading = readStudySetting('canvasTokenExpires').then(
    (v) => expiry.set(parseIsoDay(v) ? (v as string) : null),
    () => {},
  );
}

const expiry = createStore<string | null>(null, {
  follow() {
    readOnce();
    return () => {};
  },
});

export async function saveTokenExpiry(text: string | null | undefined): Promise<void> {
  const value = parseIsoDay(text?.trim()) ? text!.trim() : null;
  try {
    await writeStudySetting('canvasTokenExpires', value);
  } finally {
    reading ??= Promise.resolve();
    expiry.set(value);
  }
}

/** The stored expiry date text, or null. */
export function useTokenExpiry(): string | null {
  return useStore(expiry);
}

export function resetTokenExpiryForTests(): void {
  expiry.set(null);
  reading = null;
}
