// The workspace module: the layout of unit folders and assignment workspaces in the notes folder.
export {
  AI_GENERATED_BY,
  ASSIGNMENT_NOTE,
  ASSIGNMENTS_DIR,
  EXAM_DIR,
  LECTURES_DIR,
  MAX_ADD_BYTES,
  MAX_BRAINSTORM,
  TUTORIALS_DIR,
  UNIT_NOTE,
  WORKSPACE_DIRS,
  WORKSPACE_STATE,
  WorkspaceError,
  sanitiseSegment,
  sydneyDate,
  unitFolder,
  weekFolder,
} from './naming';
export { readFrontmatter, setFrontmatterKey } from './frontmatter';
export { absoluteVaultPath, type ListedFile } from './files';
export {
  createSession,
  ensureUnitLayout,
  listUnitOriginals,
  setSessionFrontmatter,
  writeSessionText,
  type Session,
  type SessionKind,
  type UnitLayout,
  type UnitOptions,
} from './units';
export { fileKindOf } from '../classify';
export {
  createAssignmentWorkspace,
  listWorkspaces,
  type WorkspaceInfo,
  type WorkspaceSummary,
} from './workspace';
export { readWorkspace, type WorkspaceContents } from './read';
export { readRubric, writeWorkspaceRubric } from './rubric';
export {
  addFileToWorkspace,
  listFolderFiles,
  listWorkspaceFiles,
  watchWorkspace,
  type WorkspaceFile,
} from './workspaceFiles';
export {
  EMPTY_STATE,
  parseWorkspaceState,
  writeWorkspaceState,
  type MarkTarget,
  type WorkspaceState,
} from './state';
export { snapshotDraft, writeDraft, type Snapshot } from './drafts';
export { saveMarkingRun, type MarkingRunInput, type SavedRun } from './marking';
export type { WorkspaceRef } from './locate';
export { modulesByWeek, modulesOfWeek, weekOfModuleName } from './weeks';
export { isNotReadyError, readyOr } from './ready';
