// Anthropic-form requests against the provider bodies they must become.
import { describe, expect, it } from 'vitest';
import { AdapterError, adapterFor, carryBlock, readCarry, toGeminiRequest, toResponsesRequest } from '.';
import { pdfFileName } from './responses';

const tools = [
  {
    name: 'read_note',
    description: 'Reads a note.',
    input_schema: { type: 'object', properties: { path: { type: 'string' } } },
  },
  { name: 'list_units', input_schema: { type: 'object' } },
];

// One conversation with what each translator has to carry: a system prompt in blocks, a PDF,
// an image, tool calls with results, carried reasoning and fields no other provider reads.
const conversation = {
  model: 'm',
  max_tokens: 4096,
  stream: true,
  thinking: { type: 'enabled', budget_tokens: 2000 },
  system: [
    { type: 'text', text: 'You are Vessa.', cache_control: { type: 'ephemeral' } },
    { type: 'text', text: '' },
    { type: 'text', text: 'Be brief.' },
  ],
  tools,
  messages: [
    {
      role: 'user',
      content: [
        {
          type: 'document',
          title: ' Week 3: Cells? ',
          source: { type: 'base64', media_type: 'application/pdf', data: 'UERG' },
        },
        {
          type: 'document',
          title: 'Reading',
          source: { type: 'text', media_type: 'text/plain', data: 'Cells divide.' },
        },
        { type: 'image', source: { type: 'base64', media_type: 'image/png', data: 'iVBO' } },
        { type: 'text', text: 'What is in my notes?' },
      ],
    },
    {
      role: 'assistant',
      content: [
        { type: 'thinking', thinking: 'Look first.', signature: 'anthropic-sig' },
        carryBlock('openai', { encrypted_content: 'enc-1', id: 'rs_1' }),
        carryBlock('gemini', { signature: 'sig-text' }),
        { type: 'text', text: 'Let me ' },
        { type: 'text', text: 'look.' },
        carryBlock('gemini', { signature: 'sig-call' }),
        { type: 'tool_use', id: 'call_1', name: 'read_note', input: { path: 'a.md' } },
        { type: 'tool_use', id: 'lumora-call-1', name: 'list_units' },
      ],
    },
    {
      role: 'user',
      content: [
        {
          type: 'tool_result',
          tool_use_id: 'call_1',
          content: [
            { type: 'text', text: 'Mitosis' },
            { type: 'text', text: 'Meiosis' },
            { type: 'image', source: { type: 'base64', media_type: 'image/jpeg', data: '/9j/' } },
          ],
        },
        { type: 'tool_result', tool_use_id: 'lumora-call-1', content: '', is_error: true },
      ],
    },
    { role: 'assistant', content: '   ' },
    { role: 'user', content: 'Thanks' },
  ],
};

describe('the Responses body', () => {
  it('carries the conversation for OpenAI', () => {
    expect(toResponsesRequest(conversation, { provider: 'openai', deep: false })).toEqual({
      model: 'm',
      max_output_tokens: 4096,
      store: false,
      instructions: 'You are Vessa.\n\nBe brief.',
      tools: [
        {
          type: 'function',
          name: 'read_note',
          description: 'Reads a note.',
          parameters: { type: 'object', properties: { path: { type: 'string' } } },
          strict: false,
        },
        {
          type: 'function',
          name: 'list_units',
          description: '',
          parameters: { type: 'object' },
          strict: false,
        },
      ],
      reasoning: { effort: 'low' },
      include: ['reasoning.encrypted_content'],
      input: [
        {
          role: 'user',
          content: [
            {
              type: 'input_file',
              filename: 'Week 3 Cells.pdf',
              file_data: 'data:application/pdf;base64,UERG',
            },
            { type: 'input_text', text: 'Document: Reading\nCells divide.' },
            { type: 'input_image', image_url: 'data:image/png;base64,iVBO' },
            { type: 'input_text', text: 'What is in my notes?' },
          ],
        },
        { type: 'reasoning', encrypted_content: 'enc-1', id: 'rs_1', summary: [] },
        { role: 'assistant', content: 'Let me look.' },
        { type: 'function_call', call_id: 'call_1', name: 'read_note', arguments: '{"path":"a.md"}' },
        { type: 'function_call', call_id: 'lumora-call-1', name: 'list_units', arguments: '{}' },
        { type: 'function_call_output', call_id: 'call_1', output: 'Mitosis\nMeiosis' },
        { type: 'function_call_output', call_id: 'lumora-call-1', output: 'Error' },
        { role: 'user', content: [{ type: 'input_image', image_url: 'data:image/jpeg;base64,/9j/' }] },
        { role: 'user', content: [{ type: 'input_text', text: 'Thanks' }] },
      ],
    });
  });

  it('asks xAI to reason hard only in deep mode, and ignores OpenAI reasoning', () => {
    const plain = {
      model: 'grok-4.3',
      max_tokens: 10,
      messages: [
        {
          role: 'assistant',
          content: [
            carryBlock('openai', { encrypted_content: 'e' }),
            carryBlock('xai', { encrypted_content: 'x', summary: [{ type: 'summary_text', text: 's' }] }),
          ],
        },
      ],
    };
    expect(toResponsesRequest(plain, { provider: 'xai', deep: false })).toEqual({
      model: 'grok-4.3',
      max_output_tokens: 10,
      store: false,
      input: [{ type: 'reasoning', encrypted_content: 'x', summary: [{ type: 'summary_text', text: 's' }] }],
    });
    expect(toResponsesRequest(plain, { provider: 'xai', deep: true }).reasoning).toEqual({ effort: 'high' });
    expect(toResponsesRequest(plain, { provider: 'openai', deep: true }).reasoning).toEqual({
      effort: 'high',
    });
  });

  it('refuses a PDF as pages for Grok', () => {
    const call = () => toResponsesRequest(conversation, { provider: 'xai', deep: false });
    expect(call).toThrow(AdapterError);
    expect(call).toThrow("Grok can't take a PDF as pages. Its text has to be sent instead.");
  });

  it('puts the images of two tool results after both outputs', () => {
    const body = {
      messages: [
        {
          role: 'user',
          content: [
            {
              type: 'tool_result',
              tool_use_id: 1,
              content: [{ type: 'image', source: { type: 'base64', media_type: 'image/png', data: 'A' } }],
            },
            { type: 'tool_result', tool_use_id: 'b', content: 'done' },
          ],
        },
      ],
    };
    expect(toResponsesRequest(body, { provider: 'xai', deep: false }).input).toEqual([
      { type: 'function_call_output', call_id: '1', output: '' },
      { type: 'function_call_output', call_id: 'b', output: 'done' },
      { role: 'user', content: [{ type: 'input_image', image_url: 'data:image/png;base64,A' }] },
    ]);
  });

  it.each([
    [' Week 3: Cells? ', 'Week 3 Cells.pdf'],
    ['notes.PDF', 'notes.PDF'],
    ['a/b\\c|d\t\ne', 'a b c d e.pdf'],
    ['   ', 'document.pdf'],
    [undefined, 'document.pdf'],
    ['x'.repeat(130), `${'x'.repeat(120)}.pdf`],
  ])('a PDF titled %j is sent as %j', (title, name) => expect(pdfFileName(title)).toBe(name));
});

describe('the Gemini body', () => {
  it('carries the conversation with its signatures and only the ids Gemini made', () => {
    expect(toGeminiRequest(conversation, { deep: true })).toEqual({
      model: 'm',
      generationConfig: {
        maxOutputTokens: 4096,
        thinkingConfig: { thinkingLevel: 'high', includeThoughts: true },
      },
      systemInstruction: { parts: [{ text: 'You are Vessa.\n\nBe brief.' }] },
      tools: [
        {
          functionDeclarations: [
            {
              name: 'read_note',
              description: 'Reads a note.',
              parametersJsonSchema: { type: 'object', properties: { path: { type: 'string' } } },
            },
            { name: 'list_units', description: '', parametersJsonSchema: { type: 'object' } },
          ],
        },
      ],
      contents: [
        {
          role: 'user',
          parts: [
            { inlineData: { mimeType: 'application/pdf', data: 'UERG' } },
            { text: 'Document: Reading\nCells divide.' },
            { inlineData: { mimeType: 'image/png', data: 'iVBO' } },
            { text: 'What is in my notes?' },
          ],
        },
        {
          role: 'model',
          parts: [
            // The text signature came before any part, so there was nothing to put it on.
            { text: 'Let me ' },
            { text: 'look.' },
            {
              functionCall: { name: 'read_note', args: { path: 'a.md' }, id: 'call_1' },
              thoughtSignature: 'sig-call',
            },
            { functionCall: { name: 'list_units', args: {} } },
          ],
        },
        {
          role: 'user',
          parts: [
            {
              functionResponse: { name: 'read_note', response: { result: 'Mitosis\nMeiosis' }, id: 'call_1' },
            },
            { inlineData: { mimeType: 'image/jpeg', data: '/9j/' } },
            { functionResponse: { name: 'list_units', response: { error: '' } } },
          ],
        },
        { role: 'user', parts: [{ text: 'Thanks' }] },
      ],
    });
  });

  it('sets a text signature on the part before it and thinks low outside deep mode', () => {
    const body = {
      model: 'g',
      max_tokens: 5,
      messages: [
        {
          role: 'assistant',
          content: [
            { type: 'text', text: 'Hi' },
            carryBlock('gemini', { signature: 's1' }),
            { type: 'text', text: 'again' },
          ],
        },
      ],
    };
    expect(toGeminiRequest(body, { deep: false })).toEqual({
      model: 'g',
      generationConfig: { maxOutputTokens: 5, thinkingConfig: { thinkingLevel: 'low' } },
      contents: [{ role: 'model', parts: [{ text: 'Hi', thoughtSignature: 's1' }, { text: 'again' }] }],
    });
  });

  it('refuses a tool result for a call that never happened', () => {
    const body = {
      messages: [{ role: 'user', content: [{ type: 'tool_result', tool_use_id: 'nope', content: 'x' }] }],
    };
    expect(() => toGeminiRequest(body, { deep: false })).toThrow(
      new AdapterError('A tool result came back for a call Gemini never made.'),
    );
  });
});

describe('carry blocks', () => {
  it.each([
    [carryBlock('gemini', { signature: 's' }), 'gemini', { signature: 's' }],
    [carryBlock('gemini', { signature: 's' }), 'openai', undefined],
    [{ type: 'redacted_thinking', data: 'lumora-carry:xai:{broken' }, 'xai', undefined],
    [{ type: 'redacted_thinking', data: 'anthropic-opaque' }, 'xai', undefined],
    [{ type: 'thinking', data: 'lumora-carry:xai:{}' }, 'xai', undefined],
  ])('%j read for %s', (block, provider, value) => expect(readCarry(block, provider)).toEqual(value));

  it('Anthropic passes through unchanged', () => {
    const a = adapterFor('anthropic', { deep: true, model: 'claude-opus-5' });
    expect(a.toRequest(conversation)).toBe(conversation);
    const t = a.translator();
    const e = { event: 'ping', data: { type: 'ping' } };
    expect(t.push(e)).toEqual([e]);
    expect(t.finish()).toEqual([]);
  });
});
