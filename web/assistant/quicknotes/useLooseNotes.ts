import { useCallback } from 'react';

import { useStore } from '../../lib/store';
import { looseNotesStore, removeLooseNote, saveLooseNote, type LooseNote } from './looseNotes';

/** The quick notes and their save and remove; `report` tells the student what went wrong. */
export function useLooseNotes(report: (message: string) => void) {
  const store = useStore(looseNotesStore);
  const save = useCallback((note: LooseNote) => saveLooseNote(note, report), [report]);
  const remove = useCallback((note: LooseNote) => removeLooseNote(note), []);
  return { store, save, remove };
}
