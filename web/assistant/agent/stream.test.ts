import { expect, test } from 'vitest';
import { accumulateEvents, type Delta } from './stream';

const e = (event: string, data: Record<string, unknown> = {}) => ({ event, data: { type: event, ...data } });

test('blocks are kept by index in their Anthropic form, with thinking signatures and parsed tool input', () => {
  const deltas: Delta[] = [];
  const m = accumulateEvents(
    [
      e('message_start', { message: { model: 'claude-opus-5' } }),
      e('content_block_start', {
        index: 2,
        content_block: { type: 'tool_use', id: 't', name: 'read_note', input: {} },
      }),
      e('content_block_delta', { index: 2, delta: { type: 'input_json_delta', partial_json: '{"path":' } }),
      e('content_block_delta', { index: 2, delta: { type: 'input_json_delta', partial_json: '"a.md"}' } }),
      e('content_block_stop', { index: 2 }),
      // A delta for a block that never started makes one of its kind; others are ignored.
      e('content_block_delta', { index: 0, delta: { type: 'thinking_delta', thinking: 'Hmm' } }),
      e('content_block_delta', { index: 0, delta: { type: 'signature_delta', signature: 'sig' } }),
      e('content_block_delta', { index: 1, delta: { type: 'text_delta', text: 'Yes' } }),
      e('content_block_delta', { index: 5, delta: { type: 'input_json_delta', partial_json: '{}' } }),
      e('content_block_start', {
        index: 4,
        content_block: { type: 'redacted_thinking', data: 'lumora-carry:gemini:{}' },
      }),
      e('content_block_stop', { index: 1 }),
      e('message_delta', { delta: { stop_reason: 'tool_use' } }),
    ],
    (d) => deltas.push(d),
  );
  expect(m).toEqual({
    content: [
      { type: 'thinking', thinking: 'Hmm', signature: 'sig' },
      { type: 'text', text: 'Yes' },
      { type: 'tool_use', id: 't', name: 'read_note', input: { path: 'a.md' } },
      { type: 'redacted_thinking', data: 'lumora-carry:gemini:{}' },
    ],
    stop_reason: 'tool_use',
    model: 'claude-opus-5',
    unreadableInputs: [],
  });
  expect(deltas).toEqual([
    { type: 'thinking', index: 0, thinking: 'Hmm' },
    { type: 'text', index: 1, text: 'Yes' },
    { type: 'text_end', index: 1 },
  ]);
});

test('a tool input cut off mid-arguments is recorded as unreadable, with an empty input', () => {
  const m = accumulateEvents([
    e('content_block_start', { index: 0, content_block: { type: 'tool_use', id: 't1', name: 'x' } }),
    e('content_block_delta', { index: 0, delta: { type: 'input_json_delta', partial_json: '{"q": "enz' } }),
    e('content_block_stop', { index: 0 }),
    e('content_block_start', { index: 1, content_block: { type: 'tool_use', id: 't2', name: 'y' } }),
    e('content_block_stop', { index: 1 }),
  ]);
  expect(m.content).toEqual([
    { type: 'tool_use', id: 't1', name: 'x', input: {} },
    { type: 'tool_use', id: 't2', name: 'y', input: {} },
  ]);
  expect(m.unreadableInputs).toEqual(['t1']);
});

test.each([
  ['invalid_request_error', 400],
  ['authentication_error', 401],
  ['permission_error', 403],
  ['not_found_error', 404],
  ['rate_limit_error', 429],
  ['api_error', 500],
  ['overloaded_error', 529],
  ['something_new', 502],
  [undefined, 500],
])('an error event of type %s has status %i', (type, status) => {
  let thrown: unknown;
  try {
    accumulateEvents([e('error', { error: type ? { type, message: '' } : {} })]);
  } catch (x) {
    thrown = x;
  }
  expect(thrown).toMatchObject({ status, message: `Claude API error (${type ?? 'api_error'})` });
});
