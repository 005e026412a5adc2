// What the notes folder lends the unit, deadline and settings pages about assignment workspaces:
// each workspace summary turned into the record the page reads.
import type { AssignmentWorkspace } from '../shell/contracts/assistant';
import type { UnitFolder, UnitWorkspace } from '../shell/contracts/workspaces';
import { vaultRoot } from './location';
import {
  createAssignmentWorkspace,
  ensureUnitLayout,
  listWorkspaces,
  readyOr,
  type WorkspaceSummary,
} from './workspaces';

// Creating a workspace stamps its folders as it writes them; only a later change is the student's.
const creationSlackMs = 2000;

/** The assessment id of a workspace as the study data writes it: "<course>:<assignment>". */
function linkedId(w: WorkspaceSummary): string | null {
  if (!w.canvasId) return null;
  return w.canvasCourseId ? `${w.canvasCourseId}:${w.canvasId}` : w.canvasId;
}

export function unitWorkspaceOf(w: WorkspaceSummary, assessmentId = linkedId(w)): UnitWorkspace {
  const created = w.created ? Date.parse(w.created) : NaN;
  const written =
    w.updatedAt !== null && !(Number.isFinite(created) && w.updatedAt <= created + creationSlackMs);
  return {
    path: w.dir,
    name: w.title || w.name,
    assessmentId,
    hasRubric: w.rubricCriteria > 0,
    editedAt: written ? new Date(w.updatedAt as number) : null,
  };
}

export function assignmentWorkspaceOf(w: WorkspaceSummary): AssignmentWorkspace {
  return { path: w.dir, name: w.title || w.name, folder: w.name, assignmentId: w.canvasId };
}

/** The workspaces of a unit; none outside the desktop app or without a notes folder. */
export function unitWorkspaces(unit: string): Promise<UnitWorkspace[]> {
  return readyOr(async () => (await listWorkspaces(unit)).map((w) => unitWorkspaceOf(w)), []);
}

/** The assessment's workspace, made or completed; a manual assessment keeps its own id. */
export async function startWorkspace(a: { id: string; unit: string; name: string }): Promise<UnitWorkspace> {
  const w = await createAssignmentWorkspace(a.unit, a.name, { id: a.id, name: a.name });
  return unitWorkspaceOf(w, linkedId(w) ?? a.id);
}

export async function makeOwnFolder(unit: string, name: string): Promise<UnitWorkspace> {
  return unitWorkspaceOf(await createAssignmentWorkspace(unit, name));
}

/** The assignment workspaces of a unit; none outside the desktop app or without a notes folder. */
export function useWorkspaces(unit: string): Promise<AssignmentWorkspace[]> {
  return readyOr(async () => (await listWorkspaces(unit)).map(assignmentWorkspaceOf), []);
}

/** The unit's hub and folders, made when missing; nothing while no notes folder is chosen. */
export function ensureUnitFolder(unit: string): Promise<UnitFolder | null> {
  return readyOr(async () => {
    if ((await vaultRoot()) === null) return null;
    const layout = await ensureUnitLayout(unit);
    return { unit: layout.unit, root: layout.dir, created: layout.created };
  }, null);
}
