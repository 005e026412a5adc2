// One round on the wire: the body goes to `claude_stream`, whose channel relays the provider's
// events; they are translated into Anthropic's and folded into one assistant message.
import { Channel, invoke } from '../../bridge';
import { isObject, type ContentBlock, type ProviderAdapter, type RelayedEvent } from '../adapters/events';
import type { ProviderId } from '../providers';
import { ClaudeApiError, providerOfVia, unreachableText } from './errors';

export type Delta =
  | { type: 'text'; index: number; text: string }
  | { type: 'thinking'; index: number; thinking: string }
  | { type: 'citation'; index: number; citation: Record<string, unknown> }
  | { type: 'text_end'; index: number };

export interface AccumulatedMessage {
  content: ContentBlock[];
  stop_reason: string | null;
  model: string | null;
  /** Tool calls whose input arrived as text that is not JSON (a call cut off mid-arguments). */
  unreadableInputs: string[];
}

const errorStatus: Record<string, number> = {
  invalid_request_error: 400,
  authentication_error: 401,
  permission_error: 403,
  not_found_error: 404,
  rate_limit_error: 429,
  api_error: 500,
  overloaded_error: 529,
};

/** Folds Anthropic stream events into one message, reporting deltas as they come. */
export class EventAccumulator {
  private readonly blocks = new Map<number, ContentBlock>();
  private readonly inputs = new Map<number, string>();
  private readonly unreadable: string[] = [];
  private model: string | null = null;
  private stopReason: string | null = null;

  constructor(private readonly onDelta: (delta: Delta) => void = () => {}) {}

  push(event: { event: string; data?: unknown }): void {
    const data = isObject(event.data) ? event.data : {};
    switch (event.event) {
      case 'message_start': {
        const m = isObject(data.message) ? data.message.model : undefined;
        if (typeof m === 'string') this.model = m;
        return;
      }
      case 'content_block_start': {
        const index = Number(data.index);
        if (!Number.isInteger(index) || !isObject(data.content_block)) return;
        const block: ContentBlock = { ...data.content_block };
        if (typeof block.type !== 'string') block.type = 'text';
        if (block.type === 'text' && typeof block.text !== 'string') block.text = '';
        if (block.type === 'thinking' && typeof block.thinking !== 'string') block.thinking = '';
        if (block.type === 'tool_use') this.inputs.set(index, '');
        this.blocks.set(index, block);
        return;
      }
      case 'content_block_delta':
        return this.delta(Number(data.index), isObject(data.delta) ? data.delta : {});
      case 'content_block_stop': {
        const index = Number(data.index);
        const block = this.blocks.get(index);
        if (!block) return;
        if (block.type === 'tool_use') {
          const buffer = (this.inputs.get(index) ?? '').trim();
          this.inputs.delete(index);
          if (buffer) {
            try {
              block.input = JSON.parse(buffer) as unknown;
            } catch {
              // Partial arguments are never run; the model is told instead.
              block.input = {};
              this.unreadable.push(String(block.id ?? ''));
            }
          } else if (block.input === undefined) block.input = {};
        } else if (block.type === 'text') this.onDelta({ type: 'text_end', index });
        return;
      }
      case 'message_delta': {
        const reason = isObject(data.delta) ? data.delta.stop_reason : undefined;
        if (typeof reason === 'string') this.stopReason = reason;
        return;
      }
      case 'error': {
        const e = isObject(data.error) ? data.error : {};
        const type = typeof e.type === 'string' ? e.type : 'api_error';
        const message = typeof e.message === 'string' && e.message ? e.message : `Claude API error (${type})`;
        throw new ClaudeApiError(
          message,
          errorStatus[type] ?? 502,
          typeof e.code === 'string' ? e.code : undefined,
        );
      }
    }
  }

  private delta(index: number, delta: Record<string, unknown>): void {
    if (!Number.isInteger(index)) return;
    let block = this.blocks.get(index);
    if (!block) {
      if (delta.type === 'text_delta') block = { type: 'text', text: '' };
      else if (delta.type === 'thinking_delta') block = { type: 'thinking', thinking: '' };
      else return;
      this.blocks.set(index, block);
    }
    switch (delta.type) {
      case 'text_delta': {
        const text = typeof delta.text === 'string' ? delta.text : '';
        block.text = `${typeof block.text === 'string' ? block.text : ''}${text}`;
        if (text) this.onDelta({ type: 'text', index, text });
        return;
      }
      case 'thinking_delta': {
        const thinking = typeof delta.thinking === 'string' ? delta.thinking : '';
        block.thinking = `${typeof block.thinking === 'string' ? block.thinking : ''}${thinking}`;
        this.onDelta({ type: 'thinking', index, thinking });
        return;
      }
      case 'citations_delta':
        if (!isObject(delta.citation)) return;
        block.citations = [...(Array.isArray(block.citations) ? block.citations : []), delta.citation];
        this.onDelta({ type: 'citation', index, citation: delta.citation });
        return;
      case 'signature_delta':
        if (typeof delta.signature === 'string') block.signature = delta.signature;
        return;
      case 'input_json_delta':
        if (typeof delta.partial_json === 'string')
          this.inputs.set(index, (this.inputs.get(index) ?? '') + delta.partial_json);
        return;
    }
  }

  result(): AccumulatedMessage {
    const content = [...this.blocks.entries()].sort(([a], [b]) => a - b).map(([, b]) => reduced(b));
    return {
      content,
      stop_reason: this.stopReason,
      model: this.model,
      unreadableInputs: [...this.unreadable],
    };
  }
}

function reduced(b: ContentBlock): ContentBlock {
  switch (b.type) {
    case 'text':
      return { type: 'text', text: b.text };
    case 'thinking':
      return {
        type: 'thinking',
        thinking: b.thinking,
        ...(b.signature !== undefined ? { signature: b.signature } : {}),
      };
    case 'redacted_thinking':
      return { type: 'redacted_thinking', data: b.data };
    case 'tool_use':
      return { type: 'tool_use', id: b.id, name: b.name, input: b.input };
    default:
      return b;
  }
}

/** Folds a list of events, as a test or a replay has them. */
export function accumulateEvents(events: readonly RelayedEvent[], onDelta?: (d: Delta) => void) {
  const acc = new EventAccumulator(onDelta);
  for (const e of events) acc.push(e);
  return acc.result();
}

const abortReason = (signal: AbortSignal) =>
  signal.reason ?? new DOMException('The request was aborted', 'AbortError');

/** How long the channel may lag behind the command's own answer. */
export const endGraceMs = 1000;

/** The back end's stream command; a test names its own, which reaches a local provider. */
export interface StreamCommand {
  name: string;
  args?: Record<string, unknown>;
}

export interface StreamRoute {
  via?: ProviderId;
  adapter?: ProviderAdapter;
  command?: StreamCommand;
}

export function streamMessages(
  body: Record<string, unknown>,
  betas: string[],
  onDelta: (delta: Delta) => void,
  signal: AbortSignal | undefined,
  { via, adapter, command }: StreamRoute = {},
): Promise<AccumulatedMessage> {
  const provider = providerOfVia(via);
  const withProvider = (e: unknown) => {
    if (e instanceof ClaudeApiError && !e.provider) e.provider = provider;
    return e;
  };
  if (signal?.aborted) return Promise.reject(abortReason(signal));
  let sent: unknown;
  const translator = adapter ? adapter.translator() : null;
  try {
    sent = adapter ? adapter.toRequest(body) : body;
  } catch (e) {
    return Promise.reject(withProvider(e));
  }
  const acc = new EventAccumulator(onDelta);

  return new Promise<AccumulatedMessage>((resolve, reject) => {
    let settled = false;
    // True once the back end has closed the stream itself, so there is nothing left to stop.
    let over = false;
    let grace: ReturnType<typeof setTimeout> | undefined;
    const onAbort = () => fail(abortReason(signal!));
    const settle = (done: () => void) => {
      if (settled) return;
      settled = true;
      if (grace !== undefined) clearTimeout(grace);
      signal?.removeEventListener('abort', onAbort);
      // A round given up while the provider still writes ends the request on the wire too.
      if (!over) invoke('claude_stream_stop', { onEvent: channel }).catch(() => {});
      channel.close();
      done();
    };
    const fail = (e: unknown) => settle(() => reject(withProvider(e)));

    const channel = new Channel<RelayedEvent>((m) => {
      if (settled || !isObject(m)) return;
      try {
        if (m.event === '__end') {
          over = true;
          for (const e of translator?.finish() ?? []) acc.push(e);
          const message = acc.result();
          settle(() => resolve(message));
        } else if (m.event === '__error') {
          over = true;
          const d = isObject(m.data) ? m.data : {};
          fail(
            new ClaudeApiError(
              typeof d.message === 'string' && d.message ? d.message : unreachableText,
              Number(d.status) || 0,
              typeof d.code === 'string' ? d.code : undefined,
            ),
          );
        } else for (const e of translator ? translator.push(m) : [m]) acc.push(e);
      } catch (e) {
        fail(e);
      }
    });
    signal?.addEventListener('abort', onAbort);

    const args: Record<string, unknown> = { ...command?.args, body: sent, betas, onEvent: channel };
    if (via && via !== 'anthropic') args.via = via;
    invoke(command?.name ?? 'claude_stream', args).then(
      () => {
        over = true;
        if (!settled) grace = setTimeout(() => fail(new ClaudeApiError(unreachableText, 0)), endGraceMs);
      },
      (e) => {
        over = true;
        fail(e);
      },
    );
  });
}
