import { expect, test, vi } from 'vitest';
import { CanvasError } from '../../platform/canvasClient';
import { AdapterError } from '../adapters';
import { AssistantError, ClaudeApiError, assistantErrorText, toAssistantError } from './errors';

test.each([
  [new AssistantError('Send at least one message', 400), 'Send at least one message', 400],
  [new AdapterError("Grok can't read PDF pages"), "Grok can't read PDF pages", 400],
  [new ClaudeApiError('no key', 400, 'no_key', 'openai'), 'Add your own AI key in Settings', 400],
  [
    new ClaudeApiError('x', 429, 'billing'),
    'Your Anthropic account is out of credit. Add credit on the Anthropic site, then try again.',
    429,
  ],
  [
    new ClaudeApiError('x', 0, undefined, 'xai'),
    "Couldn't reach xAI. Check your connection and try again.",
    502,
  ],
  [new ClaudeApiError('odd', 418, undefined, 'openai'), 'OpenAI error (418): odd', 502],
  [new ClaudeApiError('bad key', 401), 'Claude rejected your API key. Check it in Settings', 401],
  [new ClaudeApiError('x', 403), "This API key can't use that model", 403],
  [new ClaudeApiError('x', 429), 'Rate limited by the Claude API. Try again shortly.', 429],
  [new ClaudeApiError('x', 0), "Couldn't reach the Claude API", 502],
  [new ClaudeApiError('Add your own AI key in Settings', 400), 'Add your own AI key in Settings', 400],
  [new ClaudeApiError('Overloaded', 529), 'Claude API error (529): Overloaded', 502],
  [new CanvasError('Add your Canvas token in Settings'), 'Add your Canvas token in Settings', 502],
])('%o becomes %j', (error, message, status) => {
  const e = toAssistantError(error);
  expect([e.message, e.status]).toEqual([message, status]);
});

test('anything else is logged and becomes the general sentence', () => {
  const log = vi.spyOn(console, 'error').mockImplementation(() => {});
  const e = toAssistantError('boom');
  expect(e.status).toBe(500);
  expect(e.message).toMatch(/^Something went wrong in Lumora\. Try again, .* or email \S+@\S+\.$/);
  expect(log).toHaveBeenCalled();
});

test.each([
  ['', 'That reply was cut off. Ask again to carry on.'],
  [
    "Couldn't reach the Claude API",
    "That reply was cut off. Couldn't reach the Claude API. Check your connection, then ask again.",
  ],
  [
    'Couldn’t reach xAI',
    'That reply was cut off. Couldn’t reach xAI. Check your connection, then ask again.',
  ],
  [
    'Rate limited by the Claude API. Try again shortly.',
    'That reply was cut off. Rate limited by the Claude API. Try again shortly.',
  ],
  [
    'Claude API error (529): Overloaded',
    'That reply was cut off. Claude API error (529): Overloaded. Ask again to carry on.',
  ],
  [
    "This API key can't use that model!",
    "That reply was cut off. This API key can't use that model! Ask again to carry on.",
  ],
])('%j cut off reads %j', (message, text) => {
  expect(assistantErrorText(message)).toBe(text);
});
