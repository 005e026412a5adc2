// Seam for the notes folder: the search the palette runs over notes, and the assignment
// workspaces of a unit.
import type { AssignmentWorkspace } from './assistant';

export interface NoteHit {
  path: string;
  title: string;
  snippet?: string;
}

export interface NotesPieces {
  searchNotes?: (query: string, limit?: number) => Promise<readonly NoteHit[]>;
  /** The assignment workspaces of one unit (an asynchronous call). */
  useWorkspaces?: (unit: string) => Promise<AssignmentWorkspace[]>;
}

export const notes: NotesPieces = {};
