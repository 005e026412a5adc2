// Whether the conversation is off the record. While it is, nothing the assistant makes is written
// to the notes folder: no transcript, memory note, artifact file or attachment copy.
import { createStore, useStore } from '../../lib/store';

const incognito = createStore(false);

export function isIncognito(): boolean {
  return incognito.get();
}

export function setIncognito(on: boolean): void {
  incognito.set(on);
}

export function useIncognito(): boolean {
  return useStore(incognito);
}

/** Calls the listener whenever the flag changes; answers the unsubscribe. */
export function subscribeIncognito(listener: () => void): () => void {
  return incognito.subscribe(listener);
}
