import type { AreaDescriptor } from '../shell/features';
import { notesSummary, searchNotes } from './notesIndex';
import {
  ensureUnitFolder,
  makeOwnFolder,
  startWorkspace,
  unitWorkspaces,
  useWorkspaces,
} from './workspaceSlots';

/** The notes folder: the palette's search over notes, the folder's summary and unit workspaces. */
export const notesFeature: AreaDescriptor = {
  id: 'notes',
  slots: {
    searchNotes,
    notesSummary,
    listWorkspaces: unitWorkspaces,
    startWorkspace,
    makeOwnFolder,
    useWorkspaces,
    ensureUnitFolder,
  },
};
