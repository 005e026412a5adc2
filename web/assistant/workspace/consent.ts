// Asking the student before their work is sent: one question at a time, answered in a dialog the
// frame shows wherever the request came from (the workspace page or a deadline's drawer).
import { createStore } from '../../lib/store';
import type { ConsentItem } from '../marking/run';

export interface ConsentRequest {
  /** Who the items go to, as the student knows the company. */
  to: string;
  purpose: string;
  items: readonly ConsentItem[];
  answer: (ok: boolean) => void;
}

export const consentStore = createStore<ConsentRequest | null>(null);

/** Resolves with the student's answer; a newer question declines the one still open. */
export function askConsent(request: Omit<ConsentRequest, 'answer'>): Promise<boolean> {
  consentStore.get()?.answer(false);
  return new Promise((resolve) => {
    const pending: ConsentRequest = {
      ...request,
      answer: (ok) => {
        if (consentStore.get() === pending) consentStore.set(null);
        resolve(ok);
      },
    };
    consentStore.set(pending);
  });
}

export const consentItemText = (item: ConsentItem) =>
  `${item.label}, ${item.characters.toLocaleString('en-AU')} characters`;
