// What importing notes from the computer into the notes folder lends. Without it the unit pages
// offer no import button and the setup wizard no import panel.
import type { ComponentType } from 'react';

/** Files a page picked or had dropped on it, with the folders left closed, for the import. */
export interface ImportBatch {
  raws: readonly { path: string; file: File }[];
  hidden: number;
  packages: number;
}

export interface NoteImportSlots {
  /** Opens the import for that unit, holding the batch when one is given; resolves once it is closed. */
  importNotes?: (unit: string, incoming?: ImportBatch) => Promise<void>;
  /** The import panel itself, for a page that shows it in place. */
  ImportNotes?: ComponentType<{ embedded?: boolean; primary?: boolean; onClose?: () => void }>;
}
