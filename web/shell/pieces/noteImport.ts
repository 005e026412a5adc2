// Seam for importing notes from the computer into a unit's folder. Until that area fills it, the
// unit pages offer no import button.
export interface NoteImportPieces {
  /** Opens the import for that unit; resolves once it is closed. */
  importNotes?: (unit: string) => Promise<void>;
}

export const noteImport: NoteImportPieces = {};
