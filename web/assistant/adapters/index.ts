// The adapter for the provider in use: the assistant builds Anthropic requests and reads
// Anthropic events, and this turns both into what the provider speaks.
import type { AnthropicEvent, ProviderAdapter, RelayedEvent } from './events';
import { GeminiTranslator, toGeminiRequest } from './gemini';
import { ResponsesTranslator, toResponsesRequest } from './responses';

export { AdapterError, carryBlock, readCarry } from './carry';
export { AnthropicEventEmitter } from './events';
export type { AnthropicEvent, ProviderAdapter, RelayedEvent, StreamTranslator } from './events';
export { toGeminiRequest } from './gemini';
export { toResponsesRequest } from './responses';

export function adapterFor(
  provider: string,
  { deep, model }: { deep: boolean; model: string },
): ProviderAdapter {
  if (provider === 'openai' || provider === 'xai')
    return {
      provider,
      toRequest: (body) => toResponsesRequest(body, { provider, deep }),
      translator: () => new ResponsesTranslator(provider, model),
    };
  if (provider === 'gemini')
    return {
      provider,
      toRequest: (body) => toGeminiRequest(body, { deep }),
      translator: () => new GeminiTranslator(model),
    };
  // Anthropic's own events are already the form.
  return {
    provider,
    toRequest: (body) => body,
    translator: () => ({ push: (event: RelayedEvent) => [event as AnthropicEvent], finish: () => [] }),
  };
}
