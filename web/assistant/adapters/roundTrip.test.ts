// What a provider streamed comes back to it on the next turn: thought signatures, encrypted
// reasoning and call ids survive being kept as Anthropic content blocks.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { adapterFor, type AnthropicEvent, type RelayedEvent } from '.';

const recorded = (name: string) =>
  readFileSync(join(__dirname, 'fixtures', 'streams', `${name}.jsonl`), 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as RelayedEvent);

/** The assistant message the events build, as the run loop keeps it. */
function accumulate(events: AnthropicEvent[]): Record<string, unknown>[] {
  const blocks: Record<string, unknown>[] = [];
  const json = new Map<number, string>();
  for (const { data } of events) {
    const index = data.index as number;
    if (data.type === 'content_block_start') blocks[index] = { ...(data.content_block as object) };
    if (data.type === 'content_block_delta') {
      const delta = data.delta as Record<string, string>;
      const block = blocks[index]!;
      if (delta.type === 'text_delta') block.text = `${block.text as string}${delta.text}`;
      if (delta.type === 'thinking_delta') block.thinking = `${block.thinking as string}${delta.thinking}`;
      if (delta.type === 'input_json_delta') json.set(index, (json.get(index) ?? '') + delta.partial_json);
    }
    if (data.type === 'content_block_stop' && json.has(index))
      blocks[index]!.input = JSON.parse(json.get(index)!);
  }
  return blocks;
}

function nextTurn(provider: string, stream: string, deep = false) {
  const adapter = adapterFor(provider, { deep, model: 'm' });
  const t = adapter.translator();
  const events = [...recorded(stream).flatMap((e) => t.push(e)), ...t.finish()];
  const content = accumulate(events);
  const calls = content.filter((b) => b.type === 'tool_use');
  const body = {
    model: 'm',
    max_tokens: 100,
    messages: [
      { role: 'user', content: 'Go' },
      { role: 'assistant', content },
      ...(calls.length
        ? [
            {
              role: 'user',
              content: calls.map((c) => ({ type: 'tool_result', tool_use_id: c.id, content: 'ok' })),
            },
          ]
        : []),
    ],
  };
  return { content, request: adapter.toRequest(body) as Record<string, unknown> };
}

describe('round trips', () => {
  it('Gemini gets its signatures back on the parts they came with, and its calls without made-up ids', () => {
    const { request } = nextTurn('gemini', 'gemini-call-without-id');
    expect((request.contents as unknown[]).slice(1)).toEqual([
      {
        role: 'model',
        parts: [
          { text: 'Let me look at your notes.' },
          {
            functionCall: { name: 'search_notes', args: { query: 'mitosis', limit: 5 } },
            thoughtSignature: 'c2lnLWNhbGw=',
          },
          { functionCall: { name: 'list_units', args: {} } },
        ],
      },
      {
        role: 'user',
        parts: [
          { functionResponse: { name: 'search_notes', response: { result: 'ok' } } },
          { functionResponse: { name: 'list_units', response: { result: 'ok' } } },
        ],
      },
    ]);
  });

  it('Gemini gets a text signature back on the text that ended with it', () => {
    const { content, request } = nextTurn('gemini', 'gemini-thinking', true);
    expect(content.map((b) => b.type)).toEqual(['thinking', 'text', 'redacted_thinking', 'text']);
    expect((request.contents as { parts: unknown[] }[])[1]!.parts).toEqual([
      { text: 'You need 60 on the exam.', thoughtSignature: 'c2lnLWFuc3dlcg==' },
      { text: ' Good luck!' },
    ]);
  });

  it('OpenAI gets its encrypted reasoning item back before the answer', () => {
    const { request } = nextTurn('openai', 'openai-reasoning');
    expect((request.input as unknown[]).slice(1)).toEqual([
      { type: 'reasoning', encrypted_content: 'gAAAAABoRk-enc', id: 'rs_9', summary: [] },
      { role: 'assistant', content: 'Start with the essay.' },
    ]);
  });

  it('xAI gets its reasoning and its call back, and the result answers that call', () => {
    const { request } = nextTurn('xai', 'xai-reasoning-and-call');
    expect((request.input as unknown[]).slice(1)).toEqual([
      { type: 'reasoning', encrypted_content: 'grok-enc-blob', summary: [] },
      { type: 'function_call', call_id: 'call_g1', name: 'read_note', arguments: '{"path":"Inbox.md"}' },
      { type: 'function_call_output', call_id: 'call_g1', output: 'ok' },
    ]);
  });

  it("one provider's carried reasoning is left out of another's request", () => {
    const { content } = nextTurn('openai', 'openai-reasoning');
    const gemini = adapterFor('gemini', { deep: false, model: 'g' }).toRequest({
      messages: [{ role: 'assistant', content }],
    }) as { contents: { parts: unknown[] }[] };
    expect(gemini.contents[0]!.parts).toEqual([{ text: 'Start with the essay.' }]);
  });
});
