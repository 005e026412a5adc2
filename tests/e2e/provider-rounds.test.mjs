import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { freshHome, Session } from './webdriver.mjs';
import { pageScript } from './pageScript.mjs';

const answer = ['Photosynthesis turns light', ' into sugar.'];
const sse = (events) =>
  events.map(([name, data]) => `${name ? `event: ${name}\n` : ''}data: ${JSON.stringify(data)}\n\n`).join('');

// Each provider's stream of the same answer, in its own documented form.
const streams = {
  anthropic: sse([
    [
      'message_start',
      { type: 'message_start', message: { id: 'msg_1', model: 'claude-sonnet-5', content: [] } },
    ],
    [
      'content_block_start',
      { type: 'content_block_start', index: 0, content_block: { type: 'text', text: '' } },
    ],
    ...answer.map((text) => [
      'content_block_delta',
      { type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text } },
    ]),
    ['content_block_stop', { type: 'content_block_stop', index: 0 }],
    [
      'message_delta',
      { type: 'message_delta', delta: { stop_reason: 'end_turn' }, usage: { output_tokens: 9 } },
    ],
    ['message_stop', { type: 'message_stop' }],
  ]),
  responses: (model) =>
    sse([
      [
        'response.created',
        { type: 'response.created', response: { id: 'r1', model, status: 'in_progress' } },
      ],
      [
        'response.output_item.added',
        {
          type: 'response.output_item.added',
          output_index: 0,
          item: { id: 'm1', type: 'message', role: 'assistant' },
        },
      ],
      ...answer.map((delta) => [
        'response.output_text.delta',
        { type: 'response.output_text.delta', output_index: 0, content_index: 0, delta },
      ]),
      [
        'response.output_text.done',
        { type: 'response.output_text.done', output_index: 0, content_index: 0, text: answer.join('') },
      ],
      [
        'response.output_item.done',
        { type: 'response.output_item.done', output_index: 0, item: { id: 'm1', type: 'message' } },
      ],
      [
        'response.completed',
        { type: 'response.completed', response: { id: 'r1', model, status: 'completed' } },
      ],
    ]),
  gemini: sse([
    ...answer.map((text) => [
      null,
      {
        candidates: [{ content: { role: 'model', parts: [{ text }] } }],
        modelVersion: 'gemini-3.5-flash-lite',
      },
    ]),
    [null, { candidates: [{ content: { role: 'model', parts: [{ text: '' }] }, finishReason: 'STOP' }] }],
  ]),
};

// What each provider answers a request it refuses.
const refusals = {
  anthropic: [401, { type: 'error', error: { type: 'authentication_error', message: 'invalid x-api-key' } }],
  openai: [
    429,
    {
      error: {
        message: 'You exceeded your current quota, please check your plan and billing details.',
        type: 'insufficient_quota',
        code: 'insufficient_quota',
      },
    },
  ],
  // A per-minute limit whose message points to billing: a rate limit, not an empty account.
  gemini: [
    429,
    {
      error: {
        code: 429,
        message: 'You exceeded your current quota, please check your plan and billing details.',
        status: 'RESOURCE_EXHAUSTED',
        details: [
          {
            '@type': 'type.googleapis.com/google.rpc.QuotaFailure',
            violations: [{ quotaId: 'GenerateRequestsPerMinutePerProjectPerModel-FreeTier' }],
          },
        ],
      },
    },
  ],
  xai: [503, { code: 'unavailable', error: 'Service temporarily unavailable' }],
};

function providerOf(req) {
  if (req.url === '/v1/messages') return 'anthropic';
  if (req.url.startsWith('/v1beta/models/')) return 'gemini';
  return req.headers.authorization === 'Bearer xai-e2e' ? 'xai' : 'openai';
}

// One stand-in for all four APIs on 127.0.0.1; a question holding "fail" is refused.
function mockProviders() {
  const seen = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const provider = providerOf(req);
      seen.push({ provider, url: req.url, body: JSON.parse(body) });
      if (body.includes('fail')) {
        const [status, answerBody] = refusals[provider];
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(answerBody));
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      const stream =
        provider === 'openai' || provider === 'xai'
          ? streams.responses(JSON.parse(body).model)
          : streams[provider];
      // Sent in pieces that split events, as a network would.
      const pieces = stream.match(/[\s\S]{1,37}/g);
      const next = () => (pieces.length ? res.write(pieces.shift(), () => setTimeout(next, 2)) : res.end());
      next();
    });
  });
  return { server, seen };
}

// The page's round, built from the web layer's own modules.
const roundScript = () => pageScript('providerRound.ts', 'lumoraProviderRound');

describe('assistant rounds with each provider', () => {
  const home = freshHome();
  let keyring;
  let mock;
  let base;
  let s;

  before(async () => {
    const script = await roundScript();
    keyring = await startKeyring();
    mock = mockProviders();
    await new Promise((r) => mock.server.listen(0, '127.0.0.1', r));
    base = `http://127.0.0.1:${mock.server.address().port}`;
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    for (const [provider, key] of [
      ['anthropic', 'sk-ant-e2e'],
      ['openai', 'sk-e2e'],
      ['gemini', 'AIza-e2e'],
      ['xai', 'xai-e2e'],
    ])
      await s.invoke('ai_key_set', { provider, key });
    assert.equal(await s.run(`${script}; return typeof window.providerRound;`), 'function');
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    await keyring?.stop();
  });

  const round = (provider, question) =>
    s.run(
      `return window.providerRound(${JSON.stringify(provider)}, ${JSON.stringify(base)}, ${JSON.stringify(question)});`,
    );

  test('a question streams the answer from each provider as the same events', async () => {
    for (const provider of ['anthropic', 'openai', 'gemini', 'xai']) {
      const r = await round(provider, 'What does photosynthesis do?');
      assert.deepEqual(
        r,
        {
          events: [
            'message_start',
            'content_block_start',
            'content_block_delta',
            'content_block_delta',
            'content_block_stop',
            'message_delta',
            'message_stop',
          ],
          text: 'Photosynthesis turns light into sugar.',
          failure: null,
        },
        provider,
      );
    }
    const sent = Object.fromEntries(mock.seen.map((q) => [q.provider, q]));
    assert.deepEqual(sent.anthropic.body.messages, [
      { role: 'user', content: 'What does photosynthesis do?' },
    ]);
    assert.deepEqual(sent.openai.body.input, [
      { role: 'user', content: [{ type: 'input_text', text: 'What does photosynthesis do?' }] },
    ]);
    assert.equal(sent.openai.body.instructions, 'You are Vessa.');
    assert.equal(sent.xai.body.model, 'grok-4.3');
    assert.equal(sent.gemini.url, '/v1beta/models/gemini-3.5-flash-lite:streamGenerateContent?alt=sse');
    assert.deepEqual(sent.gemini.body.contents, [
      { role: 'user', parts: [{ text: 'What does photosynthesis do?' }] },
    ]);
  });

  test("each provider's refusal shows its own sentence", async () => {
    const want = {
      anthropic: "Anthropic didn't accept this key. Check it in Settings.",
      openai: 'Your OpenAI account is out of credit. Add credit on the OpenAI site, then try again.',
      gemini:
        "Google's limit for this key is used up for now. Wait a minute and try again, or turn on billing for it in Google AI Studio.",
      xai: 'xAI had a problem answering. Try again in a moment.',
    };
    for (const [provider, sentence] of Object.entries(want)) {
      const r = await round(provider, 'Please fail');
      assert.deepEqual(r, { events: [], text: '', failure: sentence }, provider);
    }
  });
});
