import type { AreaDescriptor } from '../shell/features';
import { notesSummary, searchNotes } from './notesIndex';
import { NoteView } from './viewer/NoteView';
import { ImportHost, importNotesFor } from './import/host';
import { ImportNotes } from './import/ImportNotes';
import { paths } from '../shell/paths';
import {
  canOpenOriginal,
  documentText,
  openOriginal,
  PathDocumentViewer,
  readFileText,
  revealInFolder,
} from './viewer/slots';
import {
  ensureUnitFolder,
  makeOwnFolder,
  startWorkspace,
  unitWorkspaces,
  useWorkspaces,
} from './workspaceSlots';

/**
 * The notes folder: the palette's search over notes, the folder's summary, unit workspaces, and
 * the document viewer and note renderer every page shows files with, and the import of notes
 * from the computer.
 */
export const notesFeature: AreaDescriptor = {
  id: 'notes',
  frameBackground: [ImportHost],
  slots: {
    importNotes: importNotesFor,
    ImportNotes,
    openNote: (path: string) => {
      window.location.hash = paths.brain(path);
    },
    searchNotes,
    notesSummary,
    listWorkspaces: unitWorkspaces,
    startWorkspace,
    makeOwnFolder,
    useWorkspaces,
    ensureUnitFolder,
    DocumentViewer: PathDocumentViewer,
    NoteView,
    canOpenOriginal,
    openOriginal,
    revealInFolder,
    readFileText,
    documentText,
  },
};
