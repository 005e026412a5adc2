// Recorded provider streams, as the back end relays them, against the Anthropic events they
// must become. The streams follow each provider's documented event shapes.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { adapterFor, type RelayedEvent } from '.';

const folder = join(__dirname, 'fixtures', 'streams');
const models: Record<string, string> = {
  openai: 'gpt-6.1-sol',
  gemini: 'gemini-3.5-flash-lite',
  xai: 'grok-4.3',
};

/** Every event of a stream through a fresh translator, then its finish. */
function translate(provider: string, events: RelayedEvent[]) {
  const t = adapterFor(provider, { deep: false, model: models[provider] ?? 'claude-sonnet-5' }).translator();
  return [...events.flatMap((e) => t.push(e)), ...t.finish()];
}

const streams = readdirSync(folder)
  .filter((f) => f.endsWith('.jsonl'))
  .map((f) => f.replace(/\.jsonl$/, ''));

describe('recorded streams', () => {
  it.each(streams)('%s', (name) => {
    const events = readFileSync(join(folder, `${name}.jsonl`), 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => JSON.parse(line) as RelayedEvent);
    const got = translate(name.split('-')[0]!, events);
    const golden = join(folder, `${name}.anthropic.json`);
    if (process.env.LUMORA_WRITE_GOLDEN) writeFileSync(golden, `${JSON.stringify(got, null, 2)}\n`);
    expect(got).toEqual(JSON.parse(readFileSync(golden, 'utf8')));
  });
});

const errorOf = (provider: string, event: RelayedEvent) =>
  translate(provider, [event]).find((e) => e.event === 'error')?.data.error;

describe('the error maps', () => {
  it.each([
    ['rate_limit_exceeded', 'x', 'rate_limit_error', 'rate_limit_exceeded'],
    ['insufficient_quota', 'x', 'rate_limit_error', 'billing'],
    ['invalid_api_key', 'x', 'authentication_error', 'invalid_api_key'],
    ['authentication_failed', 'x', 'authentication_error', 'authentication_failed'],
    ['permission_denied', 'x', 'permission_error', 'permission_denied'],
    ['model_not_found', 'x', 'permission_error', 'model_not_found'],
    ['server_error', 'x', 'overloaded_error', 'server_error'],
    ['overloaded', 'x', 'overloaded_error', 'overloaded'],
    ['invalid_prompt', 'x', 'invalid_request_error', 'invalid_prompt'],
    ['bad_request', 'x', 'invalid_request_error', 'bad_request'],
    ['Rate_Limit', 'x', 'api_error', 'Rate_Limit'],
    ['billing_hard_limit_reached', 'x', 'api_error', 'billing'],
    ['', 'Your credit balance is too low', 'api_error', 'billing'],
    // A rate limit that points at billing is still only a rate limit.
    [
      'rate_limit_exceeded',
      'See your billing page and credit limits',
      'rate_limit_error',
      'rate_limit_exceeded',
    ],
  ])('Responses code %j with message %j is %s, code %s', (code, message, type, carried) => {
    const event = {
      event: 'response.failed',
      data: { type: 'response.failed', response: { error: { code, message } } },
    };
    expect(errorOf('openai', event)).toEqual({ type, message, code: carried });
  });

  it.each([
    ['openai', {}, { type: 'api_error', message: 'The OpenAI request failed' }],
    [
      'xai',
      { code: 'bad_request' },
      {
        type: 'invalid_request_error',
        message: 'The Grok request failed (bad_request)',
        code: 'bad_request',
      },
    ],
    [
      'openai',
      { type: 'tokens' },
      { type: 'api_error', message: 'The OpenAI request failed (tokens)', code: 'tokens' },
    ],
  ])('a %s error event %j', (provider, error, want) =>
    expect(errorOf(provider, { event: 'error', data: { type: 'error', error } })).toEqual(want),
  );

  it.each([
    [
      'RESOURCE_EXHAUSTED',
      'Quota exceeded for requests per minute. Check billing.',
      'rate_limit_error',
      undefined,
    ],
    ['UNAUTHENTICATED', 'x', 'authentication_error', undefined],
    ['PERMISSION_DENIED', 'x', 'permission_error', undefined],
    ['INVALID_ARGUMENT', 'x', 'invalid_request_error', undefined],
    [
      'FAILED_PRECONDITION',
      'Free tier is not available; enable billing.',
      'invalid_request_error',
      'billing',
    ],
    ['UNAVAILABLE', 'x', 'overloaded_error', undefined],
    ['INTERNAL', 'Daily quota', 'api_error', 'billing'],
    [undefined, '', 'api_error', undefined],
  ])('Gemini status %s with message %j is %s', (status, message, type, code) => {
    const got = errorOf('gemini', { event: 'message', data: { error: { status, message } } });
    expect(got).toEqual({ type, message: message || 'The Gemini request failed', ...(code ? { code } : {}) });
  });
});

describe('the finish map', () => {
  const finishing = (reason: string, parts: unknown[] = [{ text: 'a' }]) =>
    translate('gemini', [
      { event: 'message', data: { candidates: [{ content: { parts }, finishReason: reason }] } },
    ]).find((e) => e.event === 'message_delta')?.data.delta;

  it.each([
    ['STOP', 'end_turn'],
    ['MAX_TOKENS', 'max_tokens'],
    ['SAFETY', 'refusal'],
    ['RECITATION', 'refusal'],
    ['BLOCKLIST', 'refusal'],
    ['PROHIBITED_CONTENT', 'refusal'],
    ['SPII', 'refusal'],
    ['IMAGE_SAFETY', 'refusal'],
    ['LANGUAGE', 'end_turn'],
  ])('Gemini %s stops with %s', (reason, stop) => expect(finishing(reason)).toEqual({ stop_reason: stop }));

  it('any Gemini reason after a call stops with tool_use', () =>
    expect(finishing('MAX_TOKENS', [{ functionCall: { name: 'x', args: {} } }])).toEqual({
      stop_reason: 'tool_use',
    }));

  it('a stream that never started is not stopped by finish', () => {
    expect(translate('openai', [{ event: 'response.output_text.done', data: {} }])).toEqual([]);
    expect(translate('gemini', [])).toEqual([]);
  });

  it('a Responses event without an object is read by its name', () =>
    expect(translate('xai', [{ event: 'response.completed', data: 'x' }]).map((e) => e.event)).toEqual([
      'message_start',
      'message_delta',
      'message_stop',
    ]));
});
