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
