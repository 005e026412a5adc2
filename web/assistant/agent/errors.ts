// The errors an assistant turn can end with, and the one sentence each becomes for the student.
import { supportAddress } from '../../lib/product';
import { CanvasError } from '../../platform/canvasClient';
import { AdapterError } from '../adapters';
import { isProviderId, providerCompanies, providerErrorText, type ProviderId } from '../providers';

/** A failed turn: one sentence for the student, with an HTTP-like status. */
export class AssistantError extends Error {
  readonly status: number;
  readonly code?: string;
  constructor(message: string, status: number, code?: string) {
    super(message);
    this.name = 'AssistantError';
    this.status = status;
    if (code !== undefined) this.code = code;
  }
}

/** A provider's failure as the stream reported it, before it is worded. */
export class ClaudeApiError extends Error {
  readonly status: number;
  readonly code?: string;
  provider?: ProviderId;
  constructor(message: string, status: number, code?: string, provider?: ProviderId) {
    super(message);
    this.name = 'ClaudeApiError';
    this.status = status;
    if (code !== undefined) this.code = code;
    if (provider !== undefined) this.provider = provider;
  }
}

export const noKeyText = 'Add your own AI key in Settings';
export const notInDesktopText = 'Vessa needs the Lumora desktop app';
export const unreachableText = "Couldn't reach the Claude API";
export const somethingWrongText = `Something went wrong in Lumora. Try again, and if it keeps happening, quit and reopen Lumora or email ${supportAddress}.`;

/** True for the error an aborted signal ends a turn with. */
export function isAbort(error: unknown, signal?: AbortSignal): boolean {
  if (signal?.aborted && error === signal.reason) return true;
  return error instanceof DOMException && error.name === 'AbortError';
}

export function toAssistantError(error: unknown): AssistantError {
  if (error instanceof AssistantError) return error;
  if (error instanceof AdapterError) return new AssistantError(error.message, 400);
  if (error instanceof ClaudeApiError) {
    const provider = error.provider ?? 'anthropic';
    if (error.code === 'no_key') return new AssistantError(noKeyText, error.status, 'no_key');
    if (provider !== 'anthropic' || error.code === 'billing') {
      const text = providerErrorText(provider, error.status, error.code);
      if (text) return new AssistantError(text, error.status || 502, error.code);
      return new AssistantError(
        `${providerCompanies[provider]} error (${error.status}): ${error.message}`,
        502,
        error.code,
      );
    }
    switch (error.status) {
      case 401:
        return new AssistantError('Claude rejected your API key. Check it in Settings', 401, error.code);
      case 403:
        return new AssistantError("This API key can't use that model", 403, error.code);
      case 429:
        return new AssistantError('Rate limited by the Claude API. Try again shortly.', 429, error.code);
      case 0:
        return new AssistantError(unreachableText, 502, error.code);
    }
    if (error.status === 400 && error.message === noKeyText) return new AssistantError(noKeyText, 400);
    return new AssistantError(`Claude API error (${error.status}): ${error.message}`, 502, error.code);
  }
  if (error instanceof CanvasError) return new AssistantError(error.message, 502);
  console.error('assistant turn failed', error);
  return new AssistantError(somethingWrongText, 500);
}

const tellsWhatToDo =
  /\b(try again|ask again|check|add|sign in|set a password|wait|remove|choose|reopen|reinstall|email|switch)\b/i;

/** What the student reads when an answer broke off after some of it had already streamed. */
export function assistantErrorText(message: string): string {
  const said = message.trim();
  if (!said) return 'That reply was cut off. Ask again to carry on.';
  const sentence = /[.!?]$/.test(said) ? said : `${said}.`;
  if (tellsWhatToDo.test(said)) return `That reply was cut off. ${sentence}`;
  const hint = /couldn.t reach/i.test(said)
    ? 'Check your connection, then ask again.'
    : 'Ask again to carry on.';
  return `That reply was cut off. ${sentence} ${hint}`;
}

/** The provider named by a `via`, Anthropic when there is none. */
export const providerOfVia = (via: string | undefined): ProviderId => (isProviderId(via) ? via : 'anthropic');
