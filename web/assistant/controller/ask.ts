// Asking: one question through the run loop, its events turned into the answer, proposal cards
// and artifacts as they stream, and the turn finished exactly once however it ends.
import { messageOf } from '../../lib/errorText';
import { assistantErrorText, isAbort } from '../agent/errors';
import { aiOffCode, type AgentEvent, type AgentTurnResult } from '../agent/loop';
import { chooseMode, focusOfQuestion, type AgentMode, type Focus } from '../agent/mode';
import { gettingReady, progressAfter, type Progress } from '../agent/progress';
import type { AgentMessage, ChatScope, RequestAttachment } from '../agent/request';
import { applyArtifactOp, artifactsPromptText, latestVersion } from '../artifacts/model';
import { attachmentForRequest } from '../attachments/request';
import { isIncognito } from '../chats/incognito';
import { listMemories, memoryBlock, type MemoryNote } from '../memory/notes';
import { projectMemory, projectMemoryText } from '../memory/projectMemory';
import { memoryTagsOf, stripMemoryTags } from '../memory/tags';
import { logAiUseEntry } from '../aiUse/log';
import { aiBlockText, aiRuleOf, isAiOnForUnit, isNoAiMode, mayUseAiFor } from '../policy';
import type { Proposal } from '../tools/proposals';
import {
  emptyAnswer,
  emptyQuestionText,
  flushMs,
  maxMemories,
  maxPictures,
  noAiKeyText,
  storedMode,
  type ChatCore,
} from './core';
import { decisionsOf, historyOf } from './transcript';
import type { AiMessage, AskOptions, UserMessage } from './types';

export function makeAsk(core: ChatCore): (text: string, options?: AskOptions) => Promise<boolean> {
  async function resolveAttachments(m: UserMessage): Promise<RequestAttachment[]> {
    const out: RequestAttachment[] = [];
    for (const a of m.attachments ?? []) {
      const r = await attachmentForRequest(a);
      if (r) out.push(r);
    }
    return out;
  }

  async function gather(scope: ChatScope) {
    const s = core.get();
    const noAi = isNoAiMode();
    const memories = noAi
      ? []
      : [...(await listMemories().catch(() => [] as MemoryNote[]))]
          .filter((n) => n.units.every((u) => isAiOnForUnit(u)))
          .sort((a, b) => (b.updated ?? '').localeCompare(a.updated ?? ''))
          .slice(0, maxMemories);
    const project = s.project && scope.kind === 'project' && scope.vessa === s.project.id ? s.project : null;
    const lines = project ? await projectMemory(project).catch(() => [] as string[]) : [];
    const prelude: AgentMessage[] = [];
    const block = memoryBlock(memories);
    const projectText = project && lines.length ? projectMemoryText(project, lines) : '';
    if (block || projectText) {
      prelude.push(
        { role: 'user', content: [block, projectText].filter(Boolean).join('\n\n') },
        {
          role: 'assistant',
          content: "Noted. Where a claim comes from one of those notes I'll tag it [[memory:<id>]].",
        },
      );
    }
    const history = await historyOf(s.chat, resolveAttachments);
    return {
      messages: [...prelude, ...history],
      memoryIds: memories.map((n) => n.id),
      projectLines: lines.length,
      instructions: project?.instructions || null,
    };
  }

  async function ask(text: string, options: AskOptions = {}): Promise<boolean> {
    const fromPending = options.fromComposer && !options.attachments ? core.get().pendingAttachments : [];
    const attachments = options.attachments ?? fromPending;
    const question = text.trim() || (attachments.length ? emptyQuestionText : '');
    if (!question || core.get().busy) return false;
    core.patch({ busy: true });
    // Stop works from the first moment, also while the request is still being gathered.
    const controller = new AbortController();
    core.setAbort(controller);

    const scope = options.scope ?? core.get().scope;
    const target = scope.kind === 'none' ? null : scope;
    const known = core.findAssessment(target?.assessmentId);
    const rule = known ? aiRuleOf(known) : null;
    const mode: AgentMode = options.mode ?? (storedMode() === 'deep' ? 'deep' : chooseMode(question, scope));

    const user: UserMessage = {
      role: 'user',
      text: question,
      mode,
      ...(options.images?.length ? { images: options.images.slice(0, maxPictures) } : {}),
      ...(attachments.length ? { attachments } : {}),
      ...(options.context ? { context: options.context } : {}),
    };
    core.withCounts({ chat: [...core.get().chat, user] });
    if (isIncognito()) core.goOffRecord();

    let ai: number | null = null;
    let buffer = { text: '', thinking: '' };
    let timer: ReturnType<typeof setTimeout> | null = null;
    let streamedText = false;
    let progress: Progress = gettingReady;
    let finished = false;

    const flush = () => {
      if (timer) clearTimeout(timer);
      timer = null;
      if (ai === null || (!buffer.text && !buffer.thinking)) return;
      const m = core.get().chat[ai] as AiMessage;
      core.replaceMessage(ai, { ...m, text: m.text + buffer.text, thinking: m.thinking + buffer.thinking });
      buffer = { text: '', thinking: '' };
    };
    const setPending = (p: Progress | null) => {
      const cur = core.get().pending;
      if (p === cur || (p && cur && p.state === cur.state && p.label === cur.label)) return;
      core.patch({ pending: p });
    };

    const finish = async (outcome: {
      result?: AgentTurnResult;
      error?: { text: string; code?: string; cutOff?: boolean };
      stopped?: boolean;
      memoryIds?: string[];
      projectLines?: number;
    }) => {
      if (finished) return;
      finished = true;
      flush();
      const chat = [...core.get().chat];
      if (ai !== null) {
        const m = chat[ai] as AiMessage;
        if (outcome.result) chat[ai] = answerOf(m, outcome.result, outcome);
        else if (!m.text && !m.trace.length) chat.splice(ai, 1);
        else chat[ai] = { ...m, streaming: false, ...(outcome.stopped ? { stopped: true as const } : {}) };
      } else if (outcome.result) {
        chat.push(answerOf(emptyAnswer(mode), outcome.result, outcome));
      }
      if (outcome.error)
        chat.push({
          role: 'error',
          text: outcome.error.text,
          ...(outcome.error.code === 'no_key' || outcome.error.code === aiOffCode
            ? { code: outcome.error.code as 'no_key' | 'ai_off' }
            : {}),
          ...(outcome.error.cutOff ? { cutOff: true as const } : {}),
        });
      core.setAbort(null);
      core.withCounts({ chat, pending: null, busy: false });
      await core.autoSave();
    };

    if (!core.study().live) {
      await finish({ error: { text: noAiKeyText } });
      return true;
    }
    const blocked = aiBlockText(target?.unit, target?.assessmentId, rule);
    if (blocked) {
      await finish({ error: { text: blocked, code: aiOffCode } });
      return true;
    }

    setPending(gettingReady);
    let gathered: Awaited<ReturnType<typeof gather>>;
    try {
      gathered = await gather(scope);
    } catch (e) {
      await finish({ error: { text: `Couldn't read what goes with that question: ${messageOf(e)}` } });
      return true;
    }
    if (controller.signal.aborted) {
      await finish({ stopped: true });
      return true;
    }
    if (
      !(await mayUseAiFor(target?.unit, target?.assessmentId)) ||
      aiBlockText(target?.unit, target?.assessmentId, rule)
    ) {
      const chat = core.get().chat.filter((m) => m !== user);
      finished = true;
      core.setAbort(null);
      core.withCounts({ chat, pending: null, busy: false });
      return false;
    }
    if (options.fromComposer) core.withCounts({ pendingAttachments: [], context: null, attachError: null });
    progress = progressAfter('sent', mode, progress);
    setPending(progress);

    const onEvent = (e: AgentEvent) => {
      if (finished) return;
      if (ai === null && e.type !== 'phase') {
        ai = core.get().chat.length;
        core.patch({ chat: [...core.get().chat, emptyAnswer(mode)] });
      }
      if (e.type === 'text' || e.type === 'thinking') {
        if (e.type === 'text') {
          buffer.text += e.delta;
          if (e.delta.trim()) streamedText = true;
        } else buffer.thinking += e.delta;
        if (!timer) timer = setTimeout(flush, flushMs);
      } else flush();
      progress = progressAfter(e, mode, progress);
      setPending(progress);
      const at = ai;
      if (at === null) return;
      const m = core.get().chat[at] as AiMessage;
      if (e.type === 'cite') {
        core.replaceMessage(at, {
          ...m,
          citations: [...(m.citations ?? []), { ...e.citation, at: m.text.length }],
        });
      } else if (e.type === 'tool_done') {
        core.replaceMessage(at, {
          ...m,
          trace: [...m.trace, { name: e.name, arg: e.arg, summary: e.summary }],
        });
      } else if (e.type === 'proposal') {
        const p = e.proposal as unknown as Proposal;
        core.patch({ chat: [...core.get().chat, { role: 'proposal', proposal: p, state: 'open' }] });
      } else if (e.type === 'artifact' && e.change) {
        const artifacts = applyArtifactOp(core.get().artifacts, e.change, 0, core.deps.now().toISOString());
        const refs = (m.artifacts ?? []).filter((r) => r.id !== e.id);
        core.replaceMessage(at, { ...m, artifacts: [...refs, { id: e.id, version: e.version }] });
        core.patch({ artifacts, ...(options.voice ? {} : { openArtifact: e.id, openVersion: e.version }) });
      }
    };

    const s = core.get();
    try {
      const result = await core.deps.run(
        {
          messages: gathered.messages,
          scope,
          fence: core.fence(),
          rules: core
            .study()
            .assessments.map((a) => ({ unit: a.unit, name: a.name, ai: aiRuleOf(a) }))
            .filter((r) => r.ai !== 'unknown'),
          mode,
          decisions: decisionsOf(s.chat),
          focus: new Set<Focus>([...(options.focus ?? s.focus), ...focusOfQuestion(question)]),
          ...(user.images?.length
            ? {
                images: user.images.map((data) => {
                  const m = /^data:([^;]+);base64,(.*)$/.exec(data);
                  return { media_type: m?.[1] ?? 'image/png', data: m?.[2] ?? data };
                }),
              }
            : {}),
          artifacts: s.artifacts.map((a) => ({
            id: a.id,
            kind: a.kind,
            title: a.title,
            version: latestVersion(a).n,
          })),
          artifactText: artifactsPromptText(s.artifacts).text || null,
          instructions: gathered.instructions,
          ...(options.voice ? { voice: true } : {}),
        },
        onEvent,
        controller.signal,
        core.deps.runOptions,
      );
      await finish({ result, memoryIds: gathered.memoryIds, projectLines: gathered.projectLines });
      if (known && !core.offRecord()) {
        const log = {
          id: known.id,
          name: known.name,
          workspaceDir: scope.kind === 'project' ? scope.dir : null,
        };
        logAiUseEntry(log, {
          model: result.model,
          provider: result.provider,
          purpose: 'answer questions about this assessment',
          excerpt: question,
        }).catch(() => {});
      }
    } catch (e) {
      if (controller.signal.aborted || isAbort(e, controller.signal)) await finish({ stopped: true });
      else {
        const message = messageOf(e);
        const code = (e as { code?: string }).code;
        await finish({
          error: {
            text: streamedText ? assistantErrorText(message) : message,
            ...(code === 'no_key' ? { code } : {}),
            ...(streamedText ? { cutOff: true } : {}),
          },
        });
      }
    }
    return true;
  }

  function answerOf(
    m: AiMessage,
    r: AgentTurnResult,
    o: { memoryIds?: string[]; projectLines?: number },
  ): AiMessage {
    const stripped = stripMemoryTags(r.text);
    return {
      ...m,
      text: stripped.text,
      streaming: false,
      trace: r.trace,
      model: r.model,
      citations: r.citations.map((c) => ({ ...c, at: stripped.position(c.at) })),
      cited: memoryTagsOf(r.text),
      ...(o.memoryIds?.length ? { memories: o.memoryIds } : {}),
      ...(o.projectLines ? { projectMemory: o.projectLines } : {}),
    };
  }

  return ask;
}
