// What assignment workspaces in the notes folder lend: the folders of a unit, and making one for
// an assessment or for the student's own work. Without them the unit pages list none and
// offer no button to start one.
export interface UnitWorkspace {
  /** The folder's path relative to the notes folder. */
  path: string;
  name: string;
  /** The assessment it belongs to, or null for the student's own folder. */
  assessmentId: string | null;
  hasRubric: boolean;
  /** When the student last wrote in it, or null when nothing is written yet. */
  editedAt: Date | null;
}

/** A unit's folder in the notes folder, and what opening it created. */
export interface UnitFolder {
  unit: string;
  root: string;
  created: readonly string[];
}

export interface WorkspaceSlots {
  listWorkspaces?: (unit: string) => Promise<readonly UnitWorkspace[]>;
  startWorkspace?: (assessment: { id: string; unit: string; name: string }) => Promise<UnitWorkspace>;
  makeOwnFolder?: (unit: string, name: string) => Promise<UnitWorkspace>;
  /** Makes what is missing of a unit's hub and folders; null while no notes folder is chosen. */
  ensureUnitFolder?: (unit: string) => Promise<UnitFolder | null>;
}
