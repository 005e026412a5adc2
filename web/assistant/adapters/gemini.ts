// Gemini's generateContent form: requests translated to it, its stream translated back. Thought
// signatures go out with the part they came on; calls Gemini sent without an id get one here.
import { blocksOf, bodyParts, documentText, imageOf, pdfOf, toolResultOf } from './anthropicForm';
import { AdapterError, carryBlock, readCarry } from './carry';
import {
  AnthropicEventEmitter,
  isObject,
  nonEmptyText,
  textOf,
  type AnthropicEvent,
  type RelayedEvent,
  type StreamTranslator,
} from './events';

const inventedCall = 'lumora-call-';
const unknownCall = 'A tool result came back for a call Gemini never made.';

/** Ids this side made up stay here: Gemini never saw them. */
const withId = (record: Record<string, unknown>, id: string) =>
  id && !id.startsWith(inventedCall) ? { ...record, id } : record;

export function toGeminiRequest(body: unknown, { deep }: { deep: boolean }): Record<string, unknown> {
  const b = bodyParts(body);
  const callNames = new Map<string, unknown>();
  const contents: unknown[] = [];
  for (const message of b.messages) {
    const blocks = blocksOf(message.content);
    const parts: Record<string, unknown>[] = [];
    let waiting: string | undefined;
    blocks.forEach((block, i) => {
      if (block.type === 'redacted_thinking') {
        const carried = readCarry(block, 'gemini');
        if (!isObject(carried) || typeof carried.signature !== 'string') return;
        if (blocks[i + 1]?.type === 'tool_use') waiting = carried.signature;
        else if (parts.length) parts[parts.length - 1]!.thoughtSignature = carried.signature;
      } else if (block.type === 'text') parts.push({ text: block.text });
      else if (block.type === 'image') {
        const image = imageOf(block);
        if (image) parts.push({ inlineData: { mimeType: image.mediaType, data: image.data } });
      } else if (block.type === 'document') {
        const pdf = pdfOf(block);
        parts.push(
          pdf !== null
            ? { inlineData: { mimeType: 'application/pdf', data: pdf } }
            : { text: documentText(block) },
        );
      } else if (block.type === 'tool_use') {
        const id = textOf(block.id);
        callNames.set(id, block.name);
        const args = isObject(block.input) ? block.input : {};
        const part: Record<string, unknown> = { functionCall: withId({ name: block.name, args }, id) };
        if (waiting) part.thoughtSignature = waiting;
        waiting = undefined;
        parts.push(part);
      } else if (block.type === 'tool_result') {
        const id = String(block.tool_use_id ?? '');
        if (!callNames.has(id)) throw new AdapterError(unknownCall);
        const result = toolResultOf(block);
        const response = block.is_error === true ? { error: result.text } : { result: result.text };
        parts.push({ functionResponse: withId({ name: callNames.get(id), response }, id) });
        for (const image of result.images)
          parts.push({ inlineData: { mimeType: image.mediaType, data: image.data } });
      }
    });
    if (parts.length) contents.push({ role: message.role === 'assistant' ? 'model' : 'user', parts });
  }

  const out: Record<string, unknown> = {
    model: b.model,
    contents,
    generationConfig: {
      maxOutputTokens: b.maxTokens,
      thinkingConfig: { thinkingLevel: deep ? 'high' : 'low', ...(deep ? { includeThoughts: true } : {}) },
    },
  };
  if (b.system) out.systemInstruction = { parts: [{ text: b.system }] };
  if (b.tools.length)
    out.tools = [
      {
        functionDeclarations: b.tools.map((t) => ({
          name: t.name,
          description: textOf(t.description),
          parametersJsonSchema: t.input_schema,
        })),
      },
    ];
  return out;
}

const errorTypes: Record<string, string> = {
  RESOURCE_EXHAUSTED: 'rate_limit_error',
  UNAUTHENTICATED: 'authentication_error',
  PERMISSION_DENIED: 'permission_error',
  INVALID_ARGUMENT: 'invalid_request_error',
  FAILED_PRECONDITION: 'invalid_request_error',
  UNAVAILABLE: 'overloaded_error',
};

const refusals = new Set(['SAFETY', 'RECITATION', 'BLOCKLIST', 'PROHIBITED_CONTENT', 'SPII', 'IMAGE_SAFETY']);

/**
 * Out of credit only when the error says so: a reason naming billing, or billing words in an
 * error that is not a rate limit. Google's per-minute limits mention quota and billing too.
 */
function outOfCredit(error: Record<string, unknown>, type: string): boolean {
  const details = Array.isArray(error.details) ? error.details : [];
  if (details.some((d) => isObject(d) && /billing/i.test(textOf(d.reason)))) return true;
  return type !== 'rate_limit_error' && /billing|quota/i.test(textOf(error.message));
}

export class GeminiTranslator implements StreamTranslator {
  private readonly em = new AnthropicEventEmitter();
  private calls = 0;
  private textBlock = 0;

  constructor(private readonly model: string) {}

  private get textKey() {
    return `text:${this.textBlock}`;
  }

  push(event: RelayedEvent): AnthropicEvent[] {
    const em = this.em;
    const d = event.data;
    if (!isObject(d)) return [];
    if (isObject(d.error)) {
      const type = errorTypes[textOf(d.error.status)] ?? 'api_error';
      const message = nonEmptyText(d.error.message) ?? 'The Gemini request failed';
      em.error(type, message, outOfCredit(d.error, type) ? 'billing' : undefined);
      return em.drain();
    }
    em.start(nonEmptyText(d.modelVersion) ?? this.model);
    const candidate = Array.isArray(d.candidates) && isObject(d.candidates[0]) ? d.candidates[0] : {};
    const content = isObject(candidate.content) ? candidate.content : {};
    const parts = Array.isArray(content.parts) ? content.parts : [];
    for (const part of parts) {
      if (!isObject(part)) continue;
      const signature = nonEmptyText(part.thoughtSignature);
      if (part.functionCall !== undefined && part.functionCall !== null) {
        const call = isObject(part.functionCall) ? part.functionCall : {};
        em.close(this.textKey);
        em.close('think');
        if (signature) em.whole(carryBlock('gemini', { signature }));
        const id = nonEmptyText(call.id) ?? `${inventedCall}${++this.calls}`;
        const key = `call:${id}`;
        em.toolStart(key, id, textOf(call.name));
        em.toolJson(key, JSON.stringify(isObject(call.args) ? call.args : {}));
        em.close(key);
      } else if (typeof part.text === 'string') {
        if (part.thought === true) {
          em.close(this.textKey);
          em.thinking('think', part.text);
        } else {
          em.close('think');
          em.text(this.textKey, part.text);
          if (signature) {
            em.close(this.textKey);
            this.textBlock++;
            em.whole(carryBlock('gemini', { signature }));
          }
        }
      }
    }
    const reason = candidate.finishReason;
    if (typeof reason === 'string') {
      if (reason === 'MALFORMED_FUNCTION_CALL')
        em.error('api_error', 'Gemini started a tool call it could not finish. Try asking again.');
      else
        em.stop(
          em.hadToolUse
            ? 'tool_use'
            : reason === 'MAX_TOKENS'
              ? 'max_tokens'
              : refusals.has(reason)
                ? 'refusal'
                : 'end_turn',
        );
    } else if (
      !parts.length &&
      isObject(d.promptFeedback) &&
      typeof d.promptFeedback.blockReason === 'string'
    ) {
      em.stop('refusal');
    }
    return em.drain();
  }

  finish(): AnthropicEvent[] {
    this.em.finish();
    return this.em.drain();
  }
}
