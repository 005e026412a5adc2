// One assistant turn: rounds of streaming, tool calls and their results, until the model stops
// for a reason other than tools, or the round limit.
import { isDesktopApp } from '../../bridge';
import { adapterFor } from '../adapters';
import type { ContentBlock } from '../adapters/events';
import type { ArtifactOp } from '../artifacts/model';
import { aiBlockText } from '../policy';
import type { ProviderId } from '../providers';
import { AssistantError, isAbort, notInDesktopText, toAssistantError } from './errors';
import type { AgentMode } from './mode';
import { prepareTurn, type TurnDeps } from './prepare';
import type { AgentInput, ArtifactRef, ContentMessage, DocumentRef, TraceEntry } from './request';
import { streamMessages, type Delta, type StreamCommand } from './stream';
import { agentTools, answersTheModel, type ToolRegistry } from './tools';

export const maxRounds = 12;
/** The code of a turn the AI-use policy withheld. */
export const aiOffCode = 'ai_off';
export const tooManyStepsText = 'That needed too many steps. Try a narrower question.';
export const refusalText = "I can't help with that one.";
export const unreadableInputText =
  'The input of this call was cut off or is not valid JSON, so it was not run. Call the tool again with its whole input.';
export const secondProposalText =
  'You have already offered the student one thing this turn. Wait for their answer before offering another.';
export const visualInCallText =
  'The student is in a call. Make the picture now with create_artifact instead of offering it.';
export const visualMadeText = 'You made a visual in this answer already. Do not offer another.';

export interface Citation {
  n: number;
  title: string;
  quote: string;
  page: number | null;
  unit: string | null;
  week: number | null;
}

export interface CitationMark extends Citation {
  /** A character position in the final text. */
  at: number;
}

export type AgentEvent =
  | { type: 'phase'; phase: 'thinking' | 'writing' }
  | { type: 'text'; delta: string }
  | { type: 'thinking'; delta: string }
  | { type: 'cite'; citation: Citation }
  | { type: 'tool'; name: string }
  | { type: 'tool_done'; name: string; arg: string; summary: string }
  | { type: 'artifact'; op: 'create' | 'update'; version: number; id: string; change?: ArtifactOp }
  | { type: 'proposal'; proposal: { id: string; [key: string]: unknown } };

export interface AgentTurnResult {
  text: string;
  trace: TraceEntry[];
  model: string;
  mode: AgentMode;
  route: 'own_key';
  provider: ProviderId;
  citations: CitationMark[];
  /** The answer stopped at its length limit: it is not the whole answer. */
  cut?: true;
}

export interface RunOptions extends TurnDeps {
  tools?: ToolRegistry;
  streamCommand?: StreamCommand;
}

/** The answer's words: the compact JSON of a tool input, cut to 80 characters. */
const argText = (input: unknown) => {
  let text: string;
  try {
    text = JSON.stringify(input) ?? '';
  } catch {
    text = '';
  }
  return text.slice(0, 80);
};

const errorResult = (id: string, message: string): ContentBlock => ({
  type: 'tool_result',
  tool_use_id: id,
  content: `Error: ${message}`,
  is_error: true,
});

const quoteOf = (text: unknown) =>
  typeof text === 'string' ? text.replace(/\s+/g, ' ').trim().slice(0, 300) : '';

export async function agentLoop(
  input: AgentInput,
  onEvent: (event: AgentEvent) => void = () => {},
  signal?: AbortSignal,
  options: RunOptions = {},
): Promise<AgentTurnResult> {
  const registry = options.tools ?? agentTools;
  const turn = await prepareTurn(input, registry, options);
  const { built, provider, model, mode } = turn;
  const messages: ContentMessage[] = [...built.messages];
  const trace: TraceEntry[] = [...built.trace];
  const artifacts: ArtifactRef[] | undefined = input.artifacts
    ? input.artifacts.map((a) => ({ ...a }))
    : undefined;
  const route = {
    command: options.streamCommand,
    ...(provider === 'anthropic'
      ? {}
      : { via: provider, adapter: adapterFor(provider, { deep: mode === 'deep', model }) }),
  };
  const checkAbort = () => {
    if (signal?.aborted) throw signal.reason ?? new DOMException('The request was aborted', 'AbortError');
  };

  let answer = '';
  const citations: CitationMark[] = [];
  const numbers = new Map<string, number>();
  let proposed = false;
  let visualMade = false;
  const documents: DocumentRef[] = built.documents;

  onEvent({ type: 'phase', phase: 'thinking' });
  for (let round = 1; round <= maxRounds; round++) {
    let roundText = '';
    const held = new Map<number, Citation[]>();
    const placed: { citation: Citation; at: number }[] = [];
    const seenThisRound = new Set<number>();
    const onDelta = (d: Delta) => {
      if (d.type === 'text') {
        if (!roundText && answer) onEvent({ type: 'text', delta: '\n\n' });
        roundText += d.text;
        onEvent({ type: 'text', delta: d.text });
      } else if (d.type === 'thinking') onEvent({ type: 'thinking', delta: d.thinking });
      else if (d.type === 'citation') {
        const c = citationOf(d.citation, documents, numbers);
        if (!c || seenThisRound.has(c.n)) return;
        seenThisRound.add(c.n);
        held.set(d.index, [...(held.get(d.index) ?? []), c]);
      } else if (d.type === 'text_end') {
        for (const c of held.get(d.index) ?? []) {
          onEvent({ type: 'cite', citation: c });
          placed.push({ citation: c, at: roundText.length });
        }
        held.delete(d.index);
      }
    };
    const message = await streamMessages({ ...built.body, messages }, built.betas, onDelta, signal, route);

    if (roundText.trim()) {
      const lead = roundText.length - roundText.trimStart().length;
      const trimmed = roundText.trim();
      const start = answer ? answer.length + 2 : 0;
      for (const p of placed)
        citations.push({ ...p.citation, at: start + Math.min(Math.max(p.at - lead, 0), trimmed.length) });
      answer = answer ? `${answer}\n\n${trimmed}` : trimmed;
    }

    if (message.stop_reason === 'tool_use') {
      messages.push({ role: 'assistant', content: message.content });
      const results: ContentBlock[] = [];
      for (const block of message.content) {
        if (block.type !== 'tool_use') continue;
        checkAbort();
        const name = String(block.name ?? '');
        const id = String(block.id ?? '');
        const toolInput =
          block.input && typeof block.input === 'object' && !Array.isArray(block.input)
            ? (block.input as Record<string, unknown>)
            : {};
        const arg = argText(toolInput);
        onEvent({ type: 'tool', name });
        let summary: string;
        let result: ContentBlock;
        const tool = built.offered.includes(name) ? registry.get(name) : undefined;
        if (message.unreadableInputs.includes(id)) {
          summary = 'error: input was not valid JSON';
          result = errorResult(id, unreadableInputText);
        } else if (name === 'propose_visual' && (input.voice || visualMade)) {
          summary = input.voice ? 'not offered in a call' : 'a visual was already made';
          result = errorResult(id, input.voice ? visualInCallText : visualMadeText);
        } else if (!tool) {
          summary = 'error: no such tool';
          result = errorResult(id, `There is no tool named ${name}.`);
        } else {
          try {
            const out = await tool.run(toolInput, {
              toolUseId: id,
              signal,
              artifacts,
              voice: !!input.voice,
              fence: built.fence,
              scope: input.scope,
            });
            summary = out.summary;
            result = { type: 'tool_result', tool_use_id: id, content: out.content };
            if (out.artifact && artifacts) {
              const a = out.artifact;
              if (a.op === 'create')
                artifacts.push({ id: a.id, kind: a.kind ?? '', title: a.title ?? '', version: a.version });
              else {
                const held = artifacts.find((x) => x.id === a.id);
                if (held) {
                  held.version = a.version;
                  if (a.title) held.title = a.title;
                }
              }
              visualMade = true;
              onEvent({
                type: 'artifact',
                op: a.op,
                version: a.version,
                id: a.id,
                ...(a.change ? { change: a.change } : {}),
              });
            }
            if (out.proposal) {
              if (proposed) {
                summary = 'one proposal per turn, not offered';
                result = { type: 'tool_result', tool_use_id: id, content: secondProposalText };
              } else {
                proposed = true;
                onEvent({ type: 'proposal', proposal: out.proposal });
              }
            }
          } catch (e) {
            if (isAbort(e, signal) || !answersTheModel(e)) throw e;
            summary = `error: ${e.message}`;
            result = errorResult(id, e.message);
          }
        }
        results.push(result);
        trace.push({ name, arg, summary });
        onEvent({ type: 'tool_done', name, arg, summary });
      }
      messages.push({ role: 'user', content: results });
      onEvent({ type: 'phase', phase: 'writing' });
      continue;
    }
    if (message.stop_reason === 'pause_turn') {
      messages.push({ role: 'assistant', content: message.content });
      continue;
    }
    const text = !answer && message.stop_reason === 'refusal' ? refusalText : answer;
    return {
      text,
      trace,
      model: message.model ?? model,
      mode,
      route: 'own_key',
      provider,
      citations,
      ...(message.stop_reason === 'max_tokens' ? { cut: true as const } : {}),
    };
  }
  return { text: tooManyStepsText, trace, model, mode, route: 'own_key', provider, citations: [] };
}

function citationOf(
  raw: Record<string, unknown>,
  documents: readonly DocumentRef[],
  numbers: Map<string, number>,
): Citation | null {
  const index = raw.document_index;
  if (typeof index !== 'number' || !Number.isInteger(index) || !documents[index]) return null;
  const doc = documents[index];
  const start = raw.start_page_number;
  const page =
    raw.type === 'page_location' && typeof start === 'number' && Number.isInteger(start) && start > 0
      ? start
      : doc.page;
  const key = `${index}:${page ?? ''}`;
  let n = numbers.get(key);
  if (n === undefined) {
    n = numbers.size + 1;
    numbers.set(key, n);
  }
  return { n, title: doc.name, quote: quoteOf(raw.cited_text), page, unit: doc.unit, week: doc.week };
}

/** The one way the web layer's AI features get an answer from the model. */
export async function runAssistant(
  input: AgentInput,
  onEvent?: (event: AgentEvent) => void,
  signal?: AbortSignal,
  options?: RunOptions,
): Promise<AgentTurnResult> {
  if (!isDesktopApp()) throw new AssistantError(notInDesktopText, 400);
  // The one road to the model refuses what the policy forbids, whichever feature asked.
  const scope = input.scope && input.scope.kind !== 'none' ? input.scope : null;
  const blocked = aiBlockText(scope?.unit, scope?.assessmentId);
  if (blocked) throw new AssistantError(blocked, 403, aiOffCode);
  try {
    return await agentLoop(input, onEvent, signal, options);
  } catch (e) {
    if (isAbort(e, signal)) throw e;
    throw toAssistantError(e);
  }
}

export const runAssistantTurn = runAssistant;
