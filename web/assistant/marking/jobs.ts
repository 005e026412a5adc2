// Marking jobs, one per workspace, kept for the whole app so a run goes on while the student moves
// between pages and shows again when they come back.
import { isAbort } from '../agent/errors';
import {
  NotSent,
  type MarkingInput,
  type MarkingOptions,
  type MarkingProgress,
  type MarkingResult,
} from './run';
import { markWorkspace } from './workspaceRun';

export interface MarkingJob {
  running: boolean;
  progress: MarkingProgress | null;
  result: MarkingResult | null;
  error: { message: string; code?: string } | null;
  targetName: string;
  saved: boolean;
}

type Runner = (input: MarkingInput, signal: AbortSignal, options: MarkingOptions) => Promise<MarkingResult>;

const jobs = new Map<string, MarkingJob>();
const controllers = new Map<string, AbortController>();
const listeners = new Set<() => void>();
const notify = () => listeners.forEach((l) => l());

function update(key: string, change: Partial<MarkingJob>) {
  const job = jobs.get(key);
  if (!job) return;
  jobs.set(key, { ...job, ...change });
  notify();
}

export function markingState(key: string): MarkingJob | null {
  return jobs.get(key) ?? null;
}

export function subscribeMarking(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Starts the workspace's run; null when one is already running for the key, or on failure. */
export async function startMarking(
  key: string,
  input: MarkingInput,
  options: MarkingOptions & { targetName?: string; runner?: Runner } = {},
  onDone?: (result: MarkingResult) => void,
): Promise<MarkingResult | null> {
  if (jobs.get(key)?.running) return null;
  const controller = new AbortController();
  controllers.set(key, controller);
  jobs.set(key, {
    running: true,
    progress: null,
    result: null,
    error: null,
    targetName: options.targetName ?? (input.target.kind === 'draft' ? 'draft.md' : input.target.path),
    saved: false,
  });
  notify();
  const { runner = markWorkspace, ...rest } = options;
  try {
    const result = await runner(input, controller.signal, {
      ...rest,
      onProgress: (progress) => {
        if (controllers.get(key) === controller) update(key, { progress });
        rest.onProgress?.(progress);
      },
    });
    if (controllers.get(key) !== controller) return null;
    update(key, { running: false, result });
    onDone?.(result);
    return result;
  } catch (e) {
    if (controllers.get(key) !== controller) return null;
    const quiet = e instanceof NotSent || isAbort(e, controller.signal);
    const err = e as { message?: string; code?: string };
    update(key, {
      running: false,
      error: quiet ? null : { message: err?.message ?? String(e), ...(err?.code ? { code: err.code } : {}) },
    });
    return null;
  } finally {
    if (controllers.get(key) === controller) controllers.delete(key);
  }
}

export function cancelMarking(key: string): void {
  controllers.get(key)?.abort(new DOMException('Stopped', 'AbortError'));
}

export function markMarkingSaved(key: string): void {
  update(key, { saved: true });
}

export function clearMarking(key: string): void {
  cancelMarking(key);
  controllers.delete(key);
  if (jobs.delete(key)) notify();
}
