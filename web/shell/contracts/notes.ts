// What the notes folder lends: the search the palette runs over notes, and the assignment
// workspaces of a unit.
import type { AssignmentWorkspace } from './assistant';

export interface NoteHit {
  path: string;
  title: string;
  snippet?: string;
}

export interface VaultSummary {
  name: string;
  notes: number;
  warning?: string;
}

export interface NotesSlots {
  /** The notes folder's name and size, or null while none is set. */
  notesSummary?: () => Promise<VaultSummary | null>;
  searchNotes?: (query: string, limit?: number) => Promise<readonly NoteHit[]>;
  /** The assignment workspaces of one unit (an asynchronous call). */
  useWorkspaces?: (unit: string) => Promise<AssignmentWorkspace[]>;
}
