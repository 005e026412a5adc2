// The one event form the assistant reads: Anthropic's streamed message events. Other providers'
// streams are translated into it here, block by block.

/** A record as the back end relays it on the stream's channel. */
export interface RelayedEvent {
  event: string;
  data?: unknown;
}

/** An Anthropic stream event; its `type` is the event's name, as in a relayed one. */
export interface AnthropicEvent {
  event: string;
  data: { type: string; [key: string]: unknown };
}

export type ContentBlock = Record<string, unknown>;

export interface StreamTranslator {
  push(event: RelayedEvent): AnthropicEvent[];
  finish(): AnthropicEvent[];
}

export interface ProviderAdapter {
  provider: string;
  toRequest(body: unknown): unknown;
  translator(): StreamTranslator;
}

export const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export const nonEmptyText = (v: unknown): string | undefined =>
  typeof v === 'string' && v !== '' ? v : undefined;

export const textOf = (v: unknown): string => (typeof v === 'string' ? v : '');

/**
 * Builds Anthropic events for a translator: block indexes in opening order, several blocks open
 * at once under keys of the translator's choosing, and one stop at most.
 */
export class AnthropicEventEmitter {
  private nextIndex = 0;
  private readonly open = new Map<string, { index: number; type: string }>();
  private pending: AnthropicEvent[] = [];
  started = false;
  stopped = false;
  hadToolUse = false;

  private emit(name: string, data: Record<string, unknown> = {}): void {
    this.pending.push({ event: name, data: { type: name, ...data } });
  }

  start(model: string): void {
    if (this.started) return;
    this.started = true;
    this.emit('message_start', { message: { model } });
  }

  ensure(key: string, block: ContentBlock & { type: string }): number {
    const held = this.open.get(key);
    if (held && held.type === block.type) return held.index;
    if (held) this.close(key);
    const index = this.nextIndex++;
    this.open.set(key, { index, type: block.type });
    this.emit('content_block_start', { index, content_block: block });
    return index;
  }

  text(key: string, text: string): void {
    if (!text) return;
    const index = this.ensure(key, { type: 'text', text: '' });
    this.emit('content_block_delta', { index, delta: { type: 'text_delta', text } });
  }

  thinking(key: string, thinking: string): void {
    if (!thinking) return;
    const index = this.ensure(key, { type: 'thinking', thinking: '' });
    this.emit('content_block_delta', { index, delta: { type: 'thinking_delta', thinking } });
  }

  toolStart(key: string, id: string, name: string): void {
    this.hadToolUse = true;
    this.ensure(key, { type: 'tool_use', id, name, input: {} });
  }

  toolJson(key: string, json: string): void {
    const held = this.open.get(key);
    if (!held || held.type !== 'tool_use' || !json) return;
    this.emit('content_block_delta', {
      index: held.index,
      delta: { type: 'input_json_delta', partial_json: json },
    });
  }

  /** A finished block, opened and closed at once. */
  whole(block: ContentBlock): void {
    const index = this.nextIndex++;
    this.emit('content_block_start', { index, content_block: block });
    this.emit('content_block_stop', { index });
  }

  close(key: string): void {
    const held = this.open.get(key);
    if (!held) return;
    this.open.delete(key);
    this.emit('content_block_stop', { index: held.index });
  }

  closeAll(): void {
    for (const key of [...this.open.keys()]) this.close(key);
  }

  stop(reason: string): void {
    if (this.stopped) return;
    this.closeAll();
    this.stopped = true;
    this.emit('message_delta', { delta: { stop_reason: reason } });
    this.emit('message_stop');
  }

  error(type: string, message: string, code?: string): void {
    this.emit('error', { error: { type, message, ...(code ? { code } : {}) } });
  }

  /** The closing stop of a stream that ended without one. */
  finish(): void {
    if (this.started && !this.stopped) this.stop(this.hadToolUse ? 'tool_use' : 'end_turn');
  }

  drain(): AnthropicEvent[] {
    const out = this.pending;
    this.pending = [];
    return out;
  }
}
