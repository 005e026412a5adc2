// Seam for the notes folder: the search the palette runs over notes.
export interface NoteHit {
  path: string;
  title: string;
  snippet?: string;
}

export interface NotesPieces {
  searchNotes?: (query: string, limit?: number) => Promise<readonly NoteHit[]>;
}

export const notes: NotesPieces = {};
