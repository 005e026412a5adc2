import { afterEach, describe, expect, test, vi } from 'vitest';
import { VaultError } from '../../notes/errors';
import { reloadAiPolicy, setAiForUnit, setAiRule, setNoAiMode } from '../policy';
import type { ProviderId, ProvidersStatus } from '../providers';
import { AssistantError } from './errors';
import { runAssistant, type AgentEvent, type RunOptions } from './loop';
import { progressAfter, gettingReady } from './progress';
import type { AgentInput } from './request';
import { anthropicRound, scriptedStream, type ScriptedRound } from './testing/scriptedRounds';
import { ToolCallError, ToolRegistry, type AgentTool, type ToolContext, type ToolOutcome } from './tools';

const status = (active: ProviderId, model: string | null = null): ProvidersStatus => ({
  active,
  selected: active,
  providers: (['anthropic', 'openai', 'gemini', 'xai'] as const).map((id) => ({
    id,
    hasKey: id === active,
    model: id === active ? model : null,
  })),
});

function tool(name: string, group: AgentTool['group'], run: AgentTool['run']): AgentTool {
  return { name, group, description: name, input_schema: { type: 'object' }, run };
}

const said = (summary: string, content = summary): ToolOutcome => ({ content, summary });

function setup(rounds: ScriptedRound[], extra: Partial<RunOptions> = {}) {
  const stream = scriptedStream(rounds);
  const tools = new ToolRegistry();
  const events: AgentEvent[] = [];
  const options: RunOptions = {
    tools,
    providersStatus: async () => status('anthropic'),
    modelSettings: async () => ({}),
    hasCanvas: async () => true,
    hasVault: async () => true,
    university: () => null,
    now: () => new Date('2025-03-05T22:05:00Z'),
    ...extra,
  };
  const run = (input: Partial<AgentInput> = {}, signal?: AbortSignal) =>
    runAssistant(
      { messages: [{ role: 'user', content: 'What is due?' }], ...input },
      (e) => events.push(e),
      signal,
      options,
    );
  return { ...stream, tools, events, run };
}

const texts = (events: AgentEvent[]) => events.flatMap((e) => (e.type === 'text' ? [e.delta] : [])).join('');

afterEach(() => vi.useRealTimers());

describe('rounds', () => {
  test('a plain answer is one round: thinking, the text as it streams, the reported model', async () => {
    const t = setup([
      { events: anthropicRound([{ text: '  Nothing is due this week.' }], 'end_turn', 'claude-sonnet-5-1') },
    ]);
    const r = await t.run();
    expect(r).toEqual({
      text: 'Nothing is due this week.',
      trace: [],
      model: 'claude-sonnet-5-1',
      mode: 'quick',
      route: 'own_key',
      provider: 'anthropic',
      citations: [],
    });
    expect(t.events[0]).toEqual({ type: 'phase', phase: 'thinking' });
    expect(texts(t.events)).toBe('  Nothing is due this week.');
    expect(t.sent).toHaveLength(1);
    expect(t.sent[0].body.model).toBe('claude-sonnet-5');
    expect(t.stopped).toEqual([]);
  });

  test('list_units, then get_assessment_details, then the answer: three rounds, two trace entries', async () => {
    const t = setup([
      {
        events: anthropicRound(
          [{ text: 'Let me look.' }, { tool: 'list_units', id: 'tu1', json: '{}' }],
          'tool_use',
        ),
      },
      {
        events: anthropicRound(
          [
            {
              tool: 'get_assessment_details',
              id: 'tu2',
              json: '{"unit":"BIO101","name":"Lab report on enzymes and their kinetics"}',
            },
          ],
          'tool_use',
        ),
      },
      { events: anthropicRound([{ text: '\nYour lab report is due Friday.' }], 'end_turn') },
    ]);
    const units = vi.fn(async (_input: unknown, context: ToolContext) => {
      // Tools fence what they hand back with the chat's own tag.
      expect(context.fence.tag).toBe('feedfacecafebeef');
      return said('2 units', 'BIO101, CHEM102');
    });
    t.tools.register(tool('list_units', 'canvas', units));
    t.tools.register(tool('get_assessment_details', 'canvas', async () => said('found it', 'Due Friday')));
    const r = await t.run({ fence: 'feedfacecafebeef' });

    expect(units).toHaveBeenCalledOnce();
    expect(r.text).toBe('Let me look.\n\nYour lab report is due Friday.');
    expect(texts(t.events)).toBe('Let me look.\n\n\nYour lab report is due Friday.');
    expect(r.trace).toEqual([
      { name: 'list_units', arg: '{}', summary: '2 units' },
      {
        name: 'get_assessment_details',
        arg: '{"unit":"BIO101","name":"Lab report on enzymes and their kinetics"}'.slice(0, 80),
        summary: 'found it',
      },
    ]);
    expect(t.events.filter((e) => e.type === 'phase').map((e) => (e as { phase: string }).phase)).toEqual([
      'thinking',
      'writing',
      'writing',
    ]);
    // Each round carries the conversation so far: the call and its result.
    const third = t.sent[2].body.messages;
    expect(third.map((m) => m.role)).toEqual(['user', 'assistant', 'user', 'assistant', 'user']);
    expect(third[1].content).toEqual([
      { type: 'text', text: 'Let me look.' },
      { type: 'tool_use', id: 'tu1', name: 'list_units', input: {} },
    ]);
    expect(third[2].content).toEqual([
      { type: 'tool_result', tool_use_id: 'tu1', content: 'BIO101, CHEM102' },
    ]);
  });

  test('a thirteenth round is never sent; the answer says the question needed too many steps', async () => {
    const loop = { events: anthropicRound([{ tool: 'list_units', id: 'tu', json: '{}' }], 'tool_use') };
    const t = setup(Array.from({ length: 13 }, () => loop));
    t.tools.register(tool('list_units', 'canvas', async () => said('ok')));
    const r = await t.run();
    expect(t.sent).toHaveLength(12);
    expect(r.text).toBe('That needed too many steps. Try a narrower question.');
    expect(r.trace).toHaveLength(12);
    expect(r.citations).toEqual([]);
  });

  test('pause_turn goes round again without a user message', async () => {
    const t = setup([
      { events: anthropicRound([{ text: 'Searching.' }], 'pause_turn') },
      { events: anthropicRound([{ text: 'Done.' }], 'end_turn') },
    ]);
    const r = await t.run();
    expect(r.text).toBe('Searching.\n\nDone.');
    expect(t.sent[1].body.messages.map((m) => m.role)).toEqual(['user', 'assistant']);
  });

  test('a refusal without text answers with the fixed sentence', async () => {
    const t = setup([{ events: anthropicRound([], 'refusal') }]);
    expect((await t.run()).text).toBe("I can't help with that one.");
  });

  test('an answer stopped at its token limit is marked as cut', async () => {
    const t = setup([{ events: anthropicRound([{ text: 'The first half of' }], 'max_tokens') }]);
    const r = await t.run();
    expect(r.text).toBe('The first half of');
    expect(r.cut).toBe(true);
  });
});

describe('tool calls', () => {
  test('a tool input that is not JSON answers the model with an error and the turn goes on', async () => {
    const run = vi.fn(async () => said('ran'));
    const t = setup([
      { events: anthropicRound([{ tool: 'read_note', id: 'tu1', json: '{"path":"BIO101/Lec' }], 'tool_use') },
      { events: anthropicRound([{ text: 'Which note did you mean?' }], 'end_turn') },
    ]);
    t.tools.register(tool('read_note', 'notes', run));
    const r = await t.run();
    expect(run).not.toHaveBeenCalled();
    expect(r.text).toBe('Which note did you mean?');
    expect(r.trace).toEqual([{ name: 'read_note', arg: '{}', summary: 'error: input was not valid JSON' }]);
    const results = t.sent[1].body.messages[2].content as Record<string, unknown>[];
    expect(results).toEqual([
      {
        type: 'tool_result',
        tool_use_id: 'tu1',
        content:
          'Error: The input of this call was cut off or is not valid JSON, so it was not run. Call the tool again with its whole input.',
        is_error: true,
      },
    ]);
    // The call goes back with an object input, which every provider accepts.
    expect(t.sent[1].body.messages[1].content).toEqual([
      { type: 'tool_use', id: 'tu1', name: 'read_note', input: {} },
    ]);
  });

  test.each([
    [
      'a notes-folder failure',
      new VaultError("That note isn't in your notes"),
      "That note isn't in your notes",
    ],
    ['a wrong call', new ToolCallError('There is no artifact a9'), 'There is no artifact a9'],
  ])('%s answers the model as an error result', async (_, error, message) => {
    const t = setup([
      { events: anthropicRound([{ tool: 'read_note', id: 'tu1', json: '{"path":"x.md"}' }], 'tool_use') },
      { events: anthropicRound([{ text: 'Sorry.' }], 'end_turn') },
    ]);
    t.tools.register(
      tool('read_note', 'notes', async () => {
        throw error;
      }),
    );
    const r = await t.run();
    expect(r.trace[0].summary).toBe(`error: ${message}`);
    expect(t.sent[1].body.messages[2].content).toEqual([
      { type: 'tool_result', tool_use_id: 'tu1', content: `Error: ${message}`, is_error: true },
    ]);
  });

  test('any other tool failure ends the turn with the general sentence', async () => {
    const t = setup([{ events: anthropicRound([{ tool: 'read_note', id: 'tu1', json: '{}' }], 'tool_use') }]);
    t.tools.register(
      tool('read_note', 'notes', async () => {
        throw new TypeError('x is undefined');
      }),
    );
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const e = await t.run().catch((x: unknown) => x);
    expect(e).toBeInstanceOf(AssistantError);
    expect((e as AssistantError).status).toBe(500);
    expect((e as AssistantError).message).toMatch(/^Something went wrong in Lumora\./);
  });

  test('only one proposal reaches the student per turn, across rounds', async () => {
    const propose = (id: string) => async () => ({
      ...said('offered'),
      proposal: { id, what: 'a study block' },
    });
    const t = setup([
      { events: anthropicRound([{ tool: 'propose_study_block', id: 'p1', json: '{}' }], 'tool_use') },
      { events: anthropicRound([{ tool: 'propose_study_block', id: 'p2', json: '{}' }], 'tool_use') },
      { events: anthropicRound([{ text: 'Offered.' }], 'end_turn') },
    ]);
    let n = 0;
    t.tools.register(tool('propose_study_block', 'proposal', async () => propose(`p${++n}`)()));
    const r = await t.run();
    expect(t.events.filter((e) => e.type === 'proposal')).toEqual([
      { type: 'proposal', proposal: { id: 'p1', what: 'a study block' } },
    ]);
    expect(r.trace.map((e) => e.summary)).toEqual(['offered', 'one proposal per turn, not offered']);
    expect(t.sent[2].body.messages[4].content).toEqual([
      {
        type: 'tool_result',
        tool_use_id: 'p2',
        content:
          'You have already offered the student one thing this turn. Wait for their answer before offering another.',
      },
    ]);
  });

  test('after an artifact is made, propose_visual is refused; in a call it is refused at once', async () => {
    const rounds = () => [
      {
        events: anthropicRound(
          [
            { tool: 'create_artifact', id: 'a', json: '{"kind":"diagram","title":"Krebs cycle"}' },
            { tool: 'propose_visual', id: 'v', json: '{"what":"a chart"}' },
          ],
          'tool_use',
        ),
      },
      { events: anthropicRound([{ text: 'On screen.' }], 'end_turn') },
    ];
    const offer = vi.fn(async () => ({ ...said('offered'), proposal: { id: 'v' } }));
    for (const [voice, summary, content] of [
      [false, 'a visual was already made', 'You made a visual in this answer already. Do not offer another.'],
      [
        true,
        'not offered in a call',
        'The student is in a call. Make the picture now with create_artifact instead of offering it.',
      ],
    ] as const) {
      const t = setup(rounds());
      t.tools.register(
        tool('create_artifact', 'artifact', async () => ({
          ...said('made a1: Krebs cycle'),
          artifact: { op: 'create', id: 'a1', kind: 'diagram', title: 'Krebs cycle', version: 1 },
        })),
      );
      t.tools.register(tool('propose_visual', 'visual', offer));
      const r = await t.run({ artifacts: [], voice });
      expect(r.trace.map((e) => e.summary)).toEqual(['made a1: Krebs cycle', summary]);
      expect(t.events).toContainEqual({ type: 'artifact', op: 'create', version: 1, id: 'a1' });
      expect((t.sent[1].body.messages[2].content as unknown[])[1]).toEqual({
        type: 'tool_result',
        tool_use_id: 'v',
        content: `Error: ${content}`,
        is_error: true,
      });
    }
    expect(offer).not.toHaveBeenCalled();
  });

  test('a tool that is not registered, or not offered this turn, answers the model and is not run', async () => {
    const t = setup(
      [
        {
          events: anthropicRound(
            [
              { tool: 'list_units', id: 'tu1', json: '{}' },
              { tool: 'read_project_file', id: 'tu2', json: '{"path":"a.md"}' },
            ],
            'tool_use',
          ),
        },
        { events: anthropicRound([{ text: 'I cannot see your units.' }], 'end_turn') },
      ],
      { hasCanvas: async () => false },
    );
    const read = vi.fn(async () => said('read'));
    // Offered only in a project scope.
    t.tools.register(tool('read_project_file', 'project', read));
    const r = await t.run();
    expect(read).not.toHaveBeenCalled();
    expect(r.trace).toEqual([
      { name: 'list_units', arg: '{}', summary: 'error: no such tool' },
      { name: 'read_project_file', arg: '{"path":"a.md"}', summary: 'error: no such tool' },
    ]);
    expect((t.sent[1].body.messages[2].content as unknown[])[1]).toEqual({
      type: 'tool_result',
      tool_use_id: 'tu2',
      content: 'Error: There is no tool named read_project_file.',
      is_error: true,
    });
  });
});

describe('citations', () => {
  test('pages of one document are numbered in order of first use, and placed after the trimmed text', async () => {
    const cite = (page: number, text: string) => ({
      type: 'page_location',
      document_index: 0,
      start_page_number: page,
      cited_text: `  ${text}\n `,
    });
    const t = setup([
      {
        events: anthropicRound(
          [
            { text: '  Enzymes lower activation energy.', citations: [cite(3, 'lower'), cite(7, 'energy')] },
            { text: ' Again.', citations: [cite(3, 'again'), { type: 'page_location', document_index: 4 }] },
          ],
          'end_turn',
        ),
      },
    ]);
    const r = await t.run({
      messages: [
        {
          role: 'user',
          content: 'Summarise',
          attachments: [
            {
              name: 'Week 3 slides.pdf',
              kind: 'pdf',
              mediaType: 'application/pdf',
              source: { unit: 'BIO101', week: 3, page: null },
              base64: 'JVBERi0=',
            },
          ],
        },
      ],
    });
    const base = { title: 'Week 3 slides.pdf', unit: 'BIO101', week: 3 };
    expect(t.events.filter((e) => e.type === 'cite')).toEqual([
      { type: 'cite', citation: { ...base, n: 1, page: 3, quote: 'lower' } },
      { type: 'cite', citation: { ...base, n: 2, page: 7, quote: 'energy' } },
    ]);
    // Text of the round: "  Enzymes lower activation energy. Again." trimmed from the front by 2.
    expect(r.citations).toEqual([
      { ...base, n: 1, page: 3, quote: 'lower', at: 32 },
      { ...base, n: 2, page: 7, quote: 'energy', at: 32 },
    ]);
    expect(r.text.slice(0, 32)).toBe('Enzymes lower activation energy.');
  });
});

describe('failures', () => {
  test.each([
    [
      'No-AI mode',
      () => setNoAiMode(true),
      { kind: 'none' as const },
      'No-AI mode is on. Turn it off in Settings to use AI.',
    ],
    [
      'a unit with AI off',
      () => setAiForUnit('merq3243', false),
      { kind: 'unit' as const, unit: 'MERQ3243' },
      'AI is turned off for this unit.',
    ],
    [
      'an assessment without AI',
      () => void setAiRule('11:22', 'not-allowed'),
      {
        kind: 'project' as const,
        unit: 'MERQ3243',
        dir: 'MERQ3243/Assignments/Essay',
        assessmentId: '11:22',
      },
      'This assessment does not allow AI.',
    ],
  ])('%s ends the turn before anything is sent', async (_case, block, scope, text) => {
    block();
    try {
      const t = setup([]);
      await expect(t.run({ scope })).rejects.toMatchObject({ message: text, status: 403, code: 'ai_off' });
      expect(t.sent).toHaveLength(0);
    } finally {
      localStorage.clear();
      reloadAiPolicy();
    }
  });

  test.each([
    ['anthropic', { status: 529, message: 'Overloaded' }, 'Claude API error (529): Overloaded', 502],
    [
      'gemini',
      { status: 429, message: 'quota' },
      "Google's limit for this key is used up for now. Wait a minute and try again, or turn on billing for it in Google AI Studio.",
      429,
    ],
    [
      'anthropic',
      { status: 400, message: 'Add your own AI key in Settings', code: 'no_key' },
      'Add your own AI key in Settings',
      400,
    ],
  ] as const)(
    'an __error from %s becomes the sentence for the student',
    async (provider, ending, message, code) => {
      const t = setup([{ events: [], ending }], { providersStatus: async () => status(provider) });
      const e = (await t.run().catch((x: unknown) => x)) as AssistantError;
      expect([e.message, e.status]).toEqual([message, code]);
      if (provider === 'gemini') expect(t.sent[0].via).toBe('gemini');
    },
  );

  test('an error event in the stream fails the turn by its type, and ends the request', async () => {
    const t = setup([
      {
        events: [
          {
            event: 'error',
            data: { type: 'error', error: { type: 'rate_limit_error', message: 'slow down' } },
          },
        ],
        ending: 'held',
      },
    ]);
    const e = (await t.run().catch((x: unknown) => x)) as AssistantError;
    expect([e.message, e.status]).toEqual(['Rate limited by the Claude API. Try again shortly.', 429]);
    expect(t.stopped).toEqual([t.sent[0].channel]);
  });

  test('a command that answers without __end fails after a second as unreachable', async () => {
    vi.useFakeTimers();
    const t = setup([
      { events: anthropicRound([{ text: 'Half an answer' }], 'end_turn').slice(0, 3), ending: 'silent' },
    ]);
    const pending = t.run().catch((x: unknown) => x);
    await vi.advanceTimersByTimeAsync(999);
    expect(t.events.some((e) => e.type === 'text')).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    const e = (await pending) as AssistantError;
    expect([e.message, e.status]).toEqual(["Couldn't reach the Claude API", 502]);
  });

  test('no provider with a key, and no Anthropic key either, asks for a key before anything is sent', async () => {
    const t = setup([], {
      providersStatus: async () => {
        throw new Error('status unreadable');
      },
      hasAnthropicKey: async () => false,
    });
    const e = (await t.run().catch((x: unknown) => x)) as AssistantError;
    expect([e.message, e.status]).toEqual(['Add your own AI key in Settings', 400]);
    expect(t.sent).toEqual([]);
  });
});

describe('stopping', () => {
  test('Stop mid-stream rejects with the abort and ends the request on the wire', async () => {
    const t = setup([
      { events: anthropicRound([{ text: 'Photosynthesis is' }], 'end_turn').slice(0, 4), ending: 'held' },
    ]);
    const stop = new AbortController();
    const pending = t.run({}, stop.signal).catch((x: unknown) => x);
    await vi.waitFor(() => expect(texts(t.events)).toBe('Photosynthesis is'));
    const reason = new DOMException('Stopped', 'AbortError');
    stop.abort(reason);
    expect(await pending).toBe(reason);
    expect(t.stopped).toEqual([t.sent[0].channel]);
    expect(t.bridge.openChannels()).toEqual([]);
  });

  test('Stop during a tool call ends the turn before the next tool runs', async () => {
    const stop = new AbortController();
    const second = vi.fn(async () => said('ran'));
    const t = setup([
      {
        events: anthropicRound(
          [
            { tool: 'list_units', id: 't1', json: '{}' },
            { tool: 'list_modules', id: 't2', json: '{}' },
          ],
          'tool_use',
        ),
      },
    ]);
    t.tools.register(
      tool('list_units', 'canvas', async () => {
        stop.abort();
        return said('ok');
      }),
    );
    t.tools.register(tool('list_modules', 'canvas', second));
    const e = await t.run({}, stop.signal).catch((x: unknown) => x);
    expect((e as DOMException).name).toBe('AbortError');
    expect(second).not.toHaveBeenCalled();
    expect(t.sent).toHaveLength(1);
    // The stream had ended by itself, so there was nothing to stop.
    expect(t.stopped).toEqual([]);
  });

  test('a signal aborted before the turn sends nothing', async () => {
    const t = setup([]);
    const stop = new AbortController();
    stop.abort();
    await expect(t.run({}, stop.signal)).rejects.toMatchObject({ name: 'AbortError' });
    expect(t.sent).toEqual([]);
  });
});

describe('routes and models', () => {
  test.each([
    ['anthropic', null, {}, 'quick', 'claude-sonnet-5'],
    ['anthropic', null, { deepModel: 'claude-opus-5-1' }, 'deep', 'claude-opus-5-1'],
    // The model the student pinned is the one sent, over the mode's setting.
    ['anthropic', 'claude-haiku-5', { quickModel: 'claude-sonnet-5' }, 'quick', 'claude-haiku-5'],
    ['openai', null, {}, 'quick', 'gpt-6.1-sol'],
    ['xai', 'grok-4.7', {}, 'quick', 'grok-4.7'],
    ['gemini', null, {}, 'deep', 'gemini-3.8-flash'],
  ] as const)('%s pinned %s, settings %o, %s mode: %s', async (provider, pin, settings, mode, model) => {
    const t = setup([{ events: [], ending: 'end' }], {
      providersStatus: async () => status(provider, pin),
      modelSettings: async () => settings,
    });
    const r = await t.run({ mode });
    expect(r.model).toBe(model);
    expect(t.sent[0].via).toBe(provider === 'anthropic' ? undefined : provider);
    if (provider !== 'gemini') expect(t.sent[0].body.model).toBe(model);
  });
});

describe('progress lines', () => {
  test.each([
    ['sent', 'quick', { state: 'composing', label: 'Thinking…' }],
    ['sent', 'deep', { state: 'composing', label: 'Thinking it through…' }],
    [{ type: 'phase', phase: 'writing' }, 'quick', { state: 'working', label: 'Writing your answer…' }],
    [{ type: 'thinking', delta: 'x' }, 'quick', { state: 'composing', label: 'Thinking it through…' }],
    [{ type: 'text', delta: 'x' }, 'quick', { state: 'working', label: 'Writing…' }],
    [{ type: 'tool', name: 'search_notes' }, 'quick', { state: 'searching', label: 'Searching your notes…' }],
    [
      { type: 'tool', name: 'propose_visual' },
      'quick',
      { state: 'composing', label: 'Working out what to offer…' },
    ],
    [
      { type: 'tool', name: 'update_artifact' },
      'quick',
      { state: 'composing', label: 'Making a new version…' },
    ],
    // The project folder lives in the notes folder: its tools do not say Canvas.
    [
      { type: 'tool', name: 'read_project_file' },
      'quick',
      { state: 'searching', label: 'Reading a file in the project folder…' },
    ],
    [
      { type: 'tool', name: 'list_project_files' },
      'quick',
      { state: 'searching', label: 'Looking through the project folder…' },
    ],
    [{ type: 'tool', name: 'get_page' }, 'quick', { state: 'searching', label: 'Checking Canvas…' }],
    [{ type: 'tool_done', name: 'x', arg: '', summary: '' }, 'quick', gettingReady],
  ] as const)('%o in %s mode', (event, mode, want) => {
    expect(progressAfter(event as Parameters<typeof progressAfter>[0], mode, gettingReady)).toEqual(want);
  });
});

test('outside the desktop app the turn fails before anything is sent', async () => {
  await expect(runAssistant({ messages: [{ role: 'user', content: 'Hi' }] })).rejects.toMatchObject({
    message: 'Vessa needs the Lumora desktop app',
  });
});
