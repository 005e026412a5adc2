import type { AreaDescriptor } from '../shell/features';
import { notesSummary, searchNotes } from './notesIndex';
import { NoteView } from './viewer/NoteView';
import { ImportHost, importNotesFor } from './import/host';
import { NotesFolderWatch } from './folderWatch';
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
 * the document viewer and note renderer every page shows files with, the import of notes from the
 * computer, and the watch that tells the index of changes made outside the app.
 */
export const notesFeature: AreaDescriptor = {
  id: 'notes',
  frameBackground: [ImportHost, NotesFolderWatch],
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
