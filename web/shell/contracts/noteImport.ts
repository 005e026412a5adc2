// What importing notes from the computer into a unit's folder lends. Without it the unit pages
// offer no import button.
export interface NoteImportSlots {
  /** Opens the import for that unit; resolves once it is closed. */
  importNotes?: (unit: string) => Promise<void>;
}
