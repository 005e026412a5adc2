// The workspace's marking run: withheld where the AI-use policy forbids AI, and logged in the
// assessment's AI-use log where it was used.
import { AssistantError } from '../agent/errors';
import { aiOffCode } from '../agent/loop';
import { logAiUseEntry } from '../aiUse/log';
import { aiBlockText, mayUseAiFor } from '../policy';
import { readWorkspace } from '../../notes/workspaces/read';
import {
  markingRequestText,
  markWork,
  type MarkingInput,
  type MarkingOptions,
  type MarkingResult,
} from './run';

export interface LogTarget {
  id: string;
  name: string;
  workspaceDir: string;
}

export const unloggedText = (message: string) =>
  `That use could not be added to your AI-use log (${message || 'unknown error'}). Note it yourself for the statement.`;

/** Logs a use for the student; null, or the sentence that says it could not be logged. */
export async function logAiUse(target: LogTarget | null, model: string, purpose: string, excerpt?: string) {
  if (!target) return null;
  try {
    await logAiUseEntry(target, { model, purpose, excerpt });
    return null;
  } catch (e) {
    return unloggedText(e instanceof Error ? e.message : '');
  }
}

export interface WorkspaceAiTarget {
  unit: string;
  assessmentId: string | null;
  log: LogTarget;
}

/** The unit, assessment and log of a workspace: its platform id when it has one, else its folder. */
export function workspaceAiTarget(ws: {
  unit: string;
  name: string;
  title?: string;
  dir: string;
  canvasId: string | null;
  canvasCourseId: string | null;
}): WorkspaceAiTarget {
  const assessmentId = ws.canvasCourseId && ws.canvasId ? `${ws.canvasCourseId}:${ws.canvasId}` : null;
  return {
    unit: ws.unit || ws.dir.split('/')[0],
    assessmentId,
    log: {
      id: assessmentId ?? `folder-${ws.dir}`,
      name: ws.title || ws.name || ws.dir.split('/').pop()!,
      workspaceDir: ws.dir,
    },
  };
}

/** The workspace's run: blocked where AI may not be used, logged when it was. */
export async function markWorkspace(
  input: MarkingInput,
  signal?: AbortSignal,
  options: MarkingOptions = {},
): Promise<MarkingResult> {
  const ws = await readWorkspace(input.workspaceDir);
  const target = workspaceAiTarget(ws);
  const blocked = aiBlockText(target.unit, target.assessmentId);
  if (blocked) throw new AssistantError(blocked, 403, aiOffCode);
  let unlogged: string | null = null;
  const result = await markWork(
    input,
    {
      workspace: {
        unit: ws.unit,
        name: ws.name,
        title: ws.title,
        canvasCourseId: ws.canvasCourseId,
        canvasId: ws.canvasId,
      },
      rubric: ws.rubricData,
      brief: ws.brief,
      draft: ws.draft,
      ...options,
      consent: async (mode, items, n) => {
        if (!(await mayUseAiFor(target.unit, target.assessmentId))) return false;
        const shown = items.map((i) =>
          i.kind === 'task' ? { ...i, label: `${i.label}, sent as ${n} samples` } : i,
        );
        return options.consent ? options.consent(mode, shown, n) : true;
      },
      onUsed: async (model) => {
        unlogged = await logAiUse(target.log, model, markingRequestText(input.target));
        await options.onUsed?.(model);
      },
    },
    signal,
  );
  return unlogged ? { ...result, unlogged } : result;
}
