// The workspace page's one assistant runner (deliverables, rubric structuring, brainstorm): one
// question at a time, withheld where the policy forbids AI, asked of the student first, logged after.
import { isAbort } from '../agent/errors';
import { runAssistant, type AgentEvent, type RunOptions } from '../agent/loop';
import type { AgentMode } from '../agent/mode';
import { chooseRoute } from '../agent/prepare';
import { aiToolPublishers } from '../providers';
import type { ConsentItem } from '../marking/run';
import { logAiUse, type LogTarget } from '../marking/workspaceRun';
import { askConsent } from './consent';
import { aiUseAllowed } from './routines';

export const noAiHereText = 'Add your own AI key in Settings to use Vessa here.';

export interface WorkspaceAsk {
  label: string;
  purpose: string;
  prompt: string;
  mode: AgentMode;
  items: ConsentItem[];
  target: { unit: string; assessmentId: string | null; log: LogTarget };
}

export type AskOutcome =
  { ok: true; text: string; unlogged: string | null } | { ok: false; error: string | null };

let running: AbortController | null = null;

export const runnerBusy = () => running !== null;

export function stopWorkspaceAsk(): void {
  running?.abort(new DOMException('Stopped', 'AbortError'));
}

/** Runs one question; a refusal, a stop or a second run while one goes end without an error. */
export async function askForWorkspace(
  ask: WorkspaceAsk,
  onEvent?: (e: AgentEvent) => void,
  options: RunOptions & { consent?: typeof askConsent } = {},
): Promise<AskOutcome> {
  if (running) return { ok: false, error: null };
  let provider;
  try {
    provider = (await chooseRoute(options)).provider;
  } catch {
    return { ok: false, error: noAiHereText };
  }
  const { consent = askConsent, ...run } = options;
  const agreed = await consent({
    to: aiToolPublishers[provider].publisher,
    purpose: ask.purpose,
    items: ask.items,
  });
  if (!agreed || !(await aiUseAllowed(ask.target, ask.mode, ask.items))) return { ok: false, error: null };
  const controller = new AbortController();
  running = controller;
  try {
    const result = await runAssistant(
      {
        messages: [{ role: 'user', content: [{ type: 'text', text: ask.prompt }] }],
        mode: ask.mode,
      },
      onEvent,
      controller.signal,
      run,
    );
    const unlogged = await logAiUse(ask.target.log, result.model, ask.purpose);
    return { ok: true, text: result.text, unlogged };
  } catch (e) {
    if (isAbort(e, controller.signal)) return { ok: false, error: null };
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  } finally {
    if (running === controller) running = null;
  }
}
