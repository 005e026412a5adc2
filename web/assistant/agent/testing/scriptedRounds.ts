// A provider stream for tests: each call of `claude_stream` plays the next scripted round on its
// channel, the way the back end relays one, and records what the page sent.
import { installFakeBridge, type FakeBridge } from '../../../testing/fakeBridge';

export type RoundEnd = 'end' | 'silent' | 'held' | { status: number; message: string; code?: string };

export interface ScriptedRound {
  events: { event: string; data?: unknown }[];
  /** How the stream closes: `__end`, no closing event at all, never (until stopped), or `__error`. */
  ending?: RoundEnd;
}

export interface Sent {
  body: Record<string, unknown> & { messages: { role: string; content: unknown }[] };
  betas: string[];
  via?: string;
  channel: number;
}

export interface ScriptedStream {
  bridge: FakeBridge;
  sent: Sent[];
  /** Channel ids that `claude_stream_stop` was called for. */
  stopped: number[];
}

const ev = (event: string, data: Record<string, unknown> = {}) => ({ event, data: { type: event, ...data } });

/** Anthropic's events for a message of text blocks and tool calls, ending with `stop`. */
export function anthropicRound(
  parts: (
    { text: string; citations?: Record<string, unknown>[] } | { tool: string; id: string; json: string }
  )[],
  stop: string,
  model = 'claude-sonnet-5',
): ScriptedRound['events'] {
  const out = [ev('message_start', { message: { model } })];
  parts.forEach((p, index) => {
    if ('text' in p) {
      out.push(ev('content_block_start', { index, content_block: { type: 'text', text: '' } }));
      // Text arrives in two deltas, as a stream splits it.
      const half = Math.ceil(p.text.length / 2);
      for (const piece of [p.text.slice(0, half), p.text.slice(half)])
        if (piece) out.push(ev('content_block_delta', { index, delta: { type: 'text_delta', text: piece } }));
      for (const citation of p.citations ?? [])
        out.push(ev('content_block_delta', { index, delta: { type: 'citations_delta', citation } }));
    } else {
      out.push(
        ev('content_block_start', {
          index,
          content_block: { type: 'tool_use', id: p.id, name: p.tool, input: {} },
        }),
      );
      const half = Math.ceil(p.json.length / 2);
      for (const piece of [p.json.slice(0, half), p.json.slice(half)])
        if (piece)
          out.push(
            ev('content_block_delta', { index, delta: { type: 'input_json_delta', partial_json: piece } }),
          );
    }
    out.push(ev('content_block_stop', { index }));
  });
  out.push(ev('message_delta', { delta: { stop_reason: stop } }), ev('message_stop'));
  return out;
}

export function scriptedStream(rounds: ScriptedRound[], bridge = installFakeBridge()): ScriptedStream {
  const sent: Sent[] = [];
  const stopped: number[] = [];
  const deliver = (id: number, m: unknown) => {
    if (bridge.openChannels().includes(id)) bridge.send(id, m);
  };
  bridge.handle('claude_stream_stop', (args) => {
    stopped.push((args as { onEvent: { __channel__: number } }).onEvent.__channel__);
    return null;
  });
  bridge.handle('claude_stream', async (args) => {
    const a = args as Omit<Sent, 'channel'> & { onEvent: { __channel__: number } };
    const channel = a.onEvent.__channel__;
    sent.push({ body: a.body, betas: a.betas, ...(a.via ? { via: a.via } : {}), channel });
    const round = rounds[sent.length - 1];
    if (!round) throw new Error('no round scripted');
    for (const e of round.events) {
      await Promise.resolve();
      deliver(channel, e);
    }
    const ending = round.ending ?? 'end';
    if (ending === 'held') {
      // The back end answers once the stream is stopped and its channel has gone.
      while (!stopped.includes(channel)) await new Promise((r) => setTimeout(r, 1));
      return null;
    }
    if (ending === 'end') deliver(channel, { event: '__end' });
    else if (ending !== 'silent') deliver(channel, { event: '__error', data: ending });
    return null;
  });
  return { bridge, sent, stopped };
}
