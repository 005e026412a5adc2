// The workspace routines the page and marking share: which assessment a workspace holds, where its
// AI use is logged, whether AI may be used on it, the model of a mode, and opening a workspace.
import { canvasGetObject } from '../../platform/canvasClient';
import { createAssignmentWorkspace, type WorkspaceSummary } from '../../notes/workspaces';
import { useZazOptional } from '../../study/data/ZazProvider';
import type { Assessment } from '../../study/assessments/assessments';
import { chooseRoute, modelOfTurn, readModelSettings, type TurnDeps } from '../agent/prepare';
import type { AgentMode } from '../agent/mode';
import { aiBlockText, aiRuleOf, mayUseAiFor, useAiPolicy } from '../policy';
import type { ConsentItem } from '../marking/run';
import type { LogTarget } from '../marking/workspaceRun';
import { useWorkspaceOptional } from './context';

const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();
const partOf = (id: string) => (id.includes(':') ? id.slice(id.lastIndexOf(':') + 1) : id);

type WorkspaceFacts = Pick<
  WorkspaceSummary,
  'unit' | 'name' | 'title' | 'dir' | 'canvasId' | 'canvasCourseId'
>;

/** The assessment a workspace holds: by its linked id (whole or the assignment part), else by name. */
export function assessmentOfWorkspace<A extends Pick<Assessment, 'id' | 'unit' | 'name'>>(
  ws: WorkspaceFacts,
  assessments: readonly A[],
): A | null {
  const mine = assessments.filter((a) => same(a.unit, ws.unit));
  const linked = ws.canvasId ? (ws.canvasCourseId ? `${ws.canvasCourseId}:${ws.canvasId}` : ws.canvasId) : '';
  const byId = linked ? mine.find((a) => a.id === linked || partOf(a.id) === partOf(linked)) : undefined;
  return byId ?? mine.find((a) => same(a.name, ws.title || ws.name) || same(a.name, ws.name)) ?? null;
}

export interface WorkspaceAi {
  assessment: Assessment | null;
  target: { unit: string; assessmentId: string | null; log: LogTarget } | null;
  /** The sentence AI features show when AI may not be used here, or null. */
  blocked: string | null;
  /** No-AI mode hides the workspace's AI features altogether. */
  hidden: boolean;
}

/** The AI target of a workspace: its assessment's id and log, else the folder's own. */
export function workspaceTargetOf(ws: WorkspaceFacts, assessment: Pick<Assessment, 'id' | 'name'> | null) {
  const unit = ws.unit || ws.dir.split('/')[0];
  const linked = ws.canvasCourseId && ws.canvasId ? `${ws.canvasCourseId}:${ws.canvasId}` : null;
  const assessmentId = assessment?.id ?? linked;
  return {
    unit,
    assessmentId,
    log: {
      id: assessmentId ?? `folder-${ws.dir}`,
      name: assessment?.name || ws.title || ws.name || ws.dir.split('/').pop()!,
      workspaceDir: ws.dir,
    },
  };
}

/** The open workspace's assessment, AI target and block, live with the policy and the study data. */
export function useWorkspaceAi(): WorkspaceAi {
  const policy = useAiPolicy();
  const ctx = useWorkspaceOptional<{ workspace: WorkspaceFacts | null }>();
  const data = useZazOptional();
  const ws = ctx?.workspace ?? null;
  if (!ws) return { assessment: null, target: null, blocked: null, hidden: policy.noAi };
  const assessment = assessmentOfWorkspace(ws, data?.assessments ?? []);
  const target = workspaceTargetOf(ws, assessment);
  const rule = assessment ? aiRuleOf(assessment) : null;
  return {
    assessment,
    target,
    blocked: aiBlockText(target.unit, target.assessmentId, rule),
    hidden: policy.noAi,
  };
}

/** The model a request of this mode goes to: the pinned one, else the mode's setting or default. */
export async function modelForMode(mode: AgentMode, deps: TurnDeps = {}): Promise<string> {
  const route = await chooseRoute(deps);
  const settings = await (deps.modelSettings ?? readModelSettings)();
  return modelOfTurn(route, mode, settings);
}

/** Asked right before anything is sent: the items are what the consent showed. */
export async function aiUseAllowed(
  target: { unit: string; assessmentId: string | null },
  _mode: AgentMode,
  _items: readonly ConsentItem[],
): Promise<boolean> {
  return mayUseAiFor(target.unit, target.assessmentId);
}

export function openWorkspaceByName(unit: string, name: string): Promise<WorkspaceSummary> {
  return createAssignmentWorkspace(unit, name);
}

const platformIds = (id: string) => /^(\d+):(\d+)$/.exec(id.trim());

/**
 * The assessment's workspace, made or completed. A platform assessment brings the assignment's
 * description and rubric; when the platform cannot be read the workspace is made without them.
 */
export async function openWorkspaceFor(
  assessment: Pick<Assessment, 'id' | 'unit' | 'name'> & Partial<Pick<Assessment, 'due' | 'weight' | 'url'>>,
  readRecord: (path: string) => Promise<Record<string, unknown>> = (path) => canvasGetObject(path),
): Promise<WorkspaceSummary> {
  const ids = platformIds(assessment.id);
  let record: Record<string, unknown> | null = null;
  if (ids) record = await readRecord(`courses/${ids[1]}/assignments/${ids[2]}`).catch(() => null);
  const points = record?.points_possible;
  return createAssignmentWorkspace(assessment.unit, assessment.name, {
    id: assessment.id,
    name: assessment.name,
    due: assessment.due ?? null,
    weight: assessment.weight ?? null,
    url: assessment.url ?? null,
    ...(record
      ? {
          description: typeof record.description === 'string' ? record.description : '',
          rubric: record,
          pointsPossible: typeof points === 'number' ? points : null,
        }
      : {}),
  });
}
