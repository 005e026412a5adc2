// Every change to the notes folder bumps the generation. A cached index, or a build in flight,
// from an earlier generation is never handed out again.
let generation = 0;

/** Marks the cached notes index stale; the next `notesIndex` builds again. */
export function invalidateNotesIndex(): void {
  generation++;
}

export function notesGeneration(): number {
  return generation;
}
