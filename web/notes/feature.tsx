import type { AreaDescriptor } from '../shell/features';
import { notesSummary, searchNotes } from './notesIndex';

/** The notes folder: the palette's search over notes and the folder's summary. */
export const notesFeature: AreaDescriptor = {
  id: 'notes',
  slots: { searchNotes, notesSummary },
};
