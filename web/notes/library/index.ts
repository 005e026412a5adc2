import { notesIndex } from '../notesIndex';
import { libraryNote, type LibraryContext, type LibraryNote } from './model';

export * from './model';
export * from './rules';
export * from './retitle';
export * from './changes';
export * from './sort';
export * from './shelves';

export interface Library {
  name: string;
  notes: LibraryNote[];
  texts: Map<string, string>;
}

/** Every library note of the notes index. */
export async function loadLibrary(ctx: LibraryContext = {}, force = false): Promise<Library> {
  const index = await notesIndex({ force });
  const notes: LibraryNote[] = [];
  const texts = new Map<string, string>();
  for (const n of index.notes.values()) {
    texts.set(n.path, n.text);
    const note = libraryNote(n, ctx);
    if (note) notes.push(note);
  }
  return { name: index.name, notes, texts };
}
