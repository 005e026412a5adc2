// Everything the workspace page shows, read in one go.
import type { Rubric } from '../rubric/model';
import { bodyOf, listSnapshots, type Snapshot } from './drafts';
import { listDir, readText } from './files';
import { locateWorkspace, type WorkspaceRef } from './locate';
import { listMarkingRuns, type SavedRun } from './marking';
import { wordCount, WORKSPACE_STATE } from './naming';
import { readRubric } from './rubric';
import { parseWorkspaceState, type WorkspaceState } from './state';
import { summaryOf, type WorkspaceSummary } from './workspace';
import { listWorkspaceFiles, type WorkspaceFile } from './workspaceFiles';

export interface WorkspaceContents extends WorkspaceSummary {
  brief: string;
  rubric: string;
  rubricData: Rubric | null;
  plan: string;
  draft: string;
  draftWords: number;
  contextFiles: string[];
  files: WorkspaceFile[];
  state: WorkspaceState;
  snapshots: Snapshot[];
  markingRuns: SavedRun[];
}

export async function readWorkspace(ref: WorkspaceRef): Promise<WorkspaceContents> {
  const ws = await locateWorkspace(ref);
  const read = (name: string) => readText(ws, `${ws.dir}/${name}`);
  const [summary, brief, rubric, plan, draft, stateText] = await Promise.all([
    summaryOf(ws, ws.unit, ws.name),
    read('brief.md'),
    read('rubric.md'),
    read('plan.md'),
    read('draft.md'),
    read(WORKSPACE_STATE),
  ]);
  const contextFiles = (await listDir(ws, `${ws.dir}/files`))
    .filter((e) => e.isFile && !e.name.startsWith('.'))
    .map((e) => e.name)
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return {
    ...summary,
    brief,
    rubric,
    rubricData: readRubric(rubric, ws.unit),
    plan,
    draft,
    draftWords: wordCount(bodyOf(draft)),
    contextFiles,
    files: await listWorkspaceFiles({ unit: ws.unit, name: ws.name }),
    state: parseWorkspaceState(stateText),
    snapshots: await listSnapshots(ws),
    markingRuns: await listMarkingRuns(ws),
  };
}
