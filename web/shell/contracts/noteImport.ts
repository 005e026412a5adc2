// What importing notes from the computer into the notes folder lends. Without it the unit pages
// offer no import button and the setup wizard no import panel.
import type { ComponentType } from 'react';

export interface NoteImportSlots {
  /** Opens the import for that unit; resolves once it is closed. */
  importNotes?: (unit: string) => Promise<void>;
  /** The import panel itself, for a page that shows it in place. */
  ImportNotes?: ComponentType<{ embedded?: boolean; primary?: boolean; onClose?: () => void }>;
}
