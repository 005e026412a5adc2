// Marking from the chat: the scoped workspace's draft or file estimated against its rubric, shown
// as an answer that is never saved in the transcript.
import { messageOf } from '../../lib/errorText';
import { readWorkspace } from '../../notes/workspaces/read';
import { aiOffCode, type RunOptions } from '../agent/loop';
import type { ChatScope } from '../agent/request';
import { logAiUseEntry } from '../aiUse/log';
import { rangeOfText } from '../marking/present';
import type { MarkingResult } from '../marking/run';
import { markWorkspace } from '../marking/workspaceRun';
import { aiBlockText } from '../policy';
import type { AiMessage, AssistantState, MarkConsent, MarkTarget } from './types';

export interface MarkingDeps {
  mark?: typeof markWorkspace;
}

const hiddenFiles = new Set([
  'brief.md',
  'rubric.md',
  'plan.md',
  'ai-use.md',
  '_assignment.md',
  '_workspace.json',
]);
const hiddenFolders = ['_extracted/', '_converted/', 'versions/', 'marking/'];

/** Whether the folder's workspace has a rubric to mark against, and the files the student can pick. */
export async function projectFacts(dir: string): Promise<{ canMark: boolean; files: string[] }> {
  const ws = await readWorkspace(dir);
  const files = ws.files
    .map((f) => f.rel)
    .filter((rel) => !hiddenFiles.has(rel) && !hiddenFolders.some((h) => rel.startsWith(h)))
    .sort();
  return { canMark: (ws.rubricData?.criteria.length ?? 0) > 0, files };
}

export const estimateText = (result: MarkingResult, name: string) =>
  `Estimated ${rangeOfText(result.total.low, result.total.high, result.total.outOf)} for ${name}. Not a mark, not from your marker, and carries no weight.`;

export async function markFromChat(o: {
  scope: Extract<ChatScope, { kind: 'project' }>;
  target: MarkTarget;
  name: string;
  consent?: MarkConsent;
  deps: MarkingDeps;
  known: { id: string; name: string } | null;
  offRecord: () => boolean;
  state: () => AssistantState;
  patch: (p: Partial<AssistantState>) => void;
  runOptions?: RunOptions;
}): Promise<boolean> {
  const blocked = aiBlockText(o.scope.unit, o.scope.assessmentId);
  if (blocked) {
    o.patch({ chat: [...o.state().chat, { role: 'error', text: blocked, code: aiOffCode }] });
    return true;
  }
  o.patch({ busy: true });
  let index = -1;
  const answer: AiMessage = {
    role: 'ai',
    text: '',
    thinking: '',
    trace: [],
    mode: 'quick',
    streaming: true,
    mark: { target: o.name, state: 'working' },
  };
  const put = (m: AiMessage) => {
    const chat = [...o.state().chat];
    if (index < 0) {
      index = chat.length;
      chat.push(m);
    } else chat[index] = m;
    o.patch({ chat });
  };
  try {
    const result = await (o.deps.mark ?? markWorkspace)(
      { workspaceDir: o.scope.dir, target: o.target, samples: 3 },
      undefined,
      {
        run: o.runOptions,
        consent: async (mode, items, n) => {
          const go = o.consent ? await o.consent(mode, items, n) : true;
          if (go) put(answer);
          return go;
        },
      },
    );
    put({
      ...answer,
      text: estimateText(result, o.name),
      streaming: false,
      model: result.model,
      mark: { target: o.name, state: 'done', result },
    });
    if (o.known && !o.offRecord())
      logAiUseEntry(
        { id: o.known.id, name: o.known.name, workspaceDir: o.scope.dir },
        { model: result.model, purpose: 'estimate a mark for my work against the rubric', excerpt: o.name },
      ).catch(() => {});
    return true;
  } catch (e) {
    if (index >= 0)
      put({ ...answer, text: messageOf(e), streaming: false, mark: { target: o.name, state: 'error' } });
    return index >= 0;
  } finally {
    o.patch({ busy: false });
  }
}
