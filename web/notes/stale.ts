import { createStore, useStore } from '../lib/store';

// Every change to the notes folder bumps the generation. A cached index, or a build in flight,
// from an earlier generation is never handed out again; views that list notes read again.
const generation = createStore(0);

/** Marks the cached notes index stale; the next `notesIndex` builds again. */
export function invalidateNotesIndex(): void {
  generation.set((n) => n + 1);
}

export function notesGeneration(): number {
  return generation.get();
}

/** The generation, drawn again whenever the notes folder changes. */
export function useNotesGeneration(): number {
  return useStore(generation);
}
