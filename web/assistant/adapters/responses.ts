// OpenAI and xAI speak the Responses API: requests translated to it, its stream translated back.
import {
  blocksOf,
  bodyParts,
  documentText,
  imageOf,
  pdfOf,
  toolResultOf,
  type ImageData,
} from './anthropicForm';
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

export type ResponsesProvider = 'openai' | 'xai';

const pdfForGrok = "Grok can't take a PDF as pages. Its text has to be sent instead.";

/** A PDF's file name from its title, safe on every system. */
export function pdfFileName(title: unknown): string {
  const name =
    (typeof title === 'string' ? title.trim() : '')
      .replace(/[\u0000-\u001f\\/:*?"<>|]/g, ' ')
      .replace(/\s+/g, ' ')
      .trim()
      .slice(0, 120) || 'document';
  return /\.pdf$/i.test(name) ? name : `${name}.pdf`;
}

const imageUrl = (image: ImageData) => `data:${image.mediaType};base64,${image.data}`;

export function toResponsesRequest(
  body: unknown,
  { provider, deep }: { provider: ResponsesProvider; deep: boolean },
): Record<string, unknown> {
  const b = bodyParts(body);
  const input: unknown[] = [];
  for (const message of b.messages) {
    const blocks = blocksOf(message.content);
    if (message.role === 'user') {
      let parts: unknown[] = [];
      const images: ImageData[] = [];
      const closeParts = () => {
        if (parts.length) input.push({ role: 'user', content: parts });
        parts = [];
      };
      for (const block of blocks) {
        if (block.type === 'text') parts.push({ type: 'input_text', text: textOf(block.text) });
        else if (block.type === 'image') {
          const image = imageOf(block);
          if (image) parts.push({ type: 'input_image', image_url: imageUrl(image) });
        } else if (block.type === 'document') {
          const pdf = pdfOf(block);
          if (pdf !== null) {
            if (provider === 'xai') throw new AdapterError(pdfForGrok);
            parts.push({
              type: 'input_file',
              filename: pdfFileName(block.title),
              file_data: `data:application/pdf;base64,${pdf}`,
            });
          } else parts.push({ type: 'input_text', text: documentText(block) });
        } else if (block.type === 'tool_result') {
          closeParts();
          const result = toolResultOf(block);
          input.push({
            type: 'function_call_output',
            call_id: String(block.tool_use_id ?? ''),
            output: result.text || (block.is_error === true ? 'Error' : ''),
          });
          images.push(...result.images);
        }
      }
      closeParts();
      if (images.length)
        input.push({
          role: 'user',
          content: images.map((i) => ({ type: 'input_image', image_url: imageUrl(i) })),
        });
      continue;
    }
    let text = '';
    const flush = () => {
      if (text) input.push({ role: 'assistant', content: text });
      text = '';
    };
    for (const block of blocks) {
      if (block.type === 'text') text += textOf(block.text);
      else if (block.type === 'tool_use') {
        flush();
        input.push({
          type: 'function_call',
          call_id: String(block.id ?? ''),
          name: block.name,
          arguments: JSON.stringify(block.input ?? {}),
        });
      } else if (block.type === 'redacted_thinking') {
        const carried = readCarry(block, provider);
        if (!isObject(carried)) continue;
        flush();
        input.push({
          type: 'reasoning',
          ...carried,
          summary: Array.isArray(carried.summary) ? carried.summary : [],
        });
      }
    }
    flush();
  }

  const out: Record<string, unknown> = {
    model: b.model,
    input,
    max_output_tokens: b.maxTokens,
    store: false,
  };
  if (b.system) out.instructions = b.system;
  if (b.tools.length)
    out.tools = b.tools.map((t) => ({
      type: 'function',
      name: t.name,
      description: textOf(t.description),
      parameters: t.input_schema,
      strict: false,
    }));
  if (provider === 'openai') {
    out.reasoning = { effort: deep ? 'high' : 'low' };
    out.include = ['reasoning.encrypted_content'];
  } else if (deep) out.reasoning = { effort: 'high' };
  return out;
}

const errorTypes: [RegExp, string][] = [
  [/rate_limit|insufficient_quota/, 'rate_limit_error'],
  [/invalid_api_key|authentication/, 'authentication_error'],
  [/permission|model_not_found/, 'permission_error'],
  [/server_error|overloaded/, 'overloaded_error'],
  [/invalid|bad_request/, 'invalid_request_error'],
];

const creditWords = /insufficient_quota|billing|credit/i;

export class ResponsesTranslator implements StreamTranslator {
  private readonly em = new AnthropicEventEmitter();
  private readonly calls = new Map<number, { seen: boolean }>();

  constructor(
    private readonly provider: ResponsesProvider,
    private readonly model: string,
  ) {}

  private fail(code: string, message: string): void {
    const type = errorTypes.find(([pattern]) => pattern.test(code))?.[1] ?? 'api_error';
    const name = this.provider === 'xai' ? 'Grok' : 'OpenAI';
    // A rate limit's message often points at billing; only its code can say the credit ran out.
    const outOfCredit = creditWords.test(code) || (type !== 'rate_limit_error' && creditWords.test(message));
    this.em.error(
      type,
      message || `The ${name} request failed${code ? ` (${code})` : ''}`,
      outOfCredit ? 'billing' : code || undefined,
    );
  }

  push(event: RelayedEvent): AnthropicEvent[] {
    const em = this.em;
    const d = isObject(event.data) ? event.data : {};
    const type = typeof d.type === 'string' ? d.type : event.event;
    const at = typeof d.output_index === 'number' ? d.output_index : 0;
    const part = typeof d.content_index === 'number' ? d.content_index : 0;
    const textKey = `text:${at}:${part}`;
    const thinkKey = `think:${at}`;
    const callKey = `call:${at}`;
    const item = isObject(d.item) ? d.item : {};
    const response = isObject(d.response) ? d.response : {};
    const call = this.calls.get(at);

    switch (type) {
      case 'response.created':
      case 'response.in_progress':
        em.start(typeof response.model === 'string' ? response.model : this.model);
        break;
      case 'response.output_item.added':
        em.start(this.model);
        if (item.type === 'function_call') {
          const id = nonEmptyText(item.call_id) ?? nonEmptyText(item.id) ?? `call_${at}`;
          em.toolStart(callKey, id, textOf(item.name));
          const known = { seen: false };
          this.calls.set(at, known);
          if (nonEmptyText(item.arguments)) {
            em.toolJson(callKey, item.arguments as string);
            known.seen = true;
          }
        }
        break;
      case 'response.output_text.delta':
      case 'response.refusal.delta':
        em.start(this.model);
        em.text(textKey, textOf(d.delta));
        break;
      case 'response.output_text.done':
      case 'response.refusal.done':
      case 'response.content_part.done':
        em.close(textKey);
        break;
      case 'response.reasoning_summary_text.delta':
        em.start(this.model);
        em.thinking(thinkKey, textOf(d.delta));
        break;
      case 'response.function_call_arguments.delta':
        if (call) {
          call.seen = true;
          em.toolJson(callKey, textOf(d.delta));
        }
        break;
      case 'response.function_call_arguments.done':
        if (call && !call.seen && typeof d.arguments === 'string') {
          call.seen = true;
          em.toolJson(callKey, d.arguments);
        }
        break;
      case 'response.output_item.done':
        if (item.type === 'function_call') {
          if (!call?.seen && typeof item.arguments === 'string') {
            em.toolJson(callKey, item.arguments);
            if (call) call.seen = true;
          }
          em.close(callKey);
        } else if (item.type === 'reasoning') {
          em.close(thinkKey);
          const encrypted = nonEmptyText(item.encrypted_content);
          if (encrypted) {
            const id = nonEmptyText(item.id);
            em.whole(carryBlock(this.provider, { encrypted_content: encrypted, ...(id ? { id } : {}) }));
          }
        } else if (item.type === 'message') {
          for (let i = 0; i < 8; i++) em.close(`text:${at}:${i}`);
        }
        break;
      case 'response.completed':
        em.start(this.model);
        em.stop(em.hadToolUse ? 'tool_use' : 'end_turn');
        break;
      case 'response.incomplete': {
        em.start(this.model);
        const details = isObject(response.incomplete_details) ? response.incomplete_details : {};
        em.stop(details.reason === 'content_filter' ? 'refusal' : em.hadToolUse ? 'tool_use' : 'max_tokens');
        break;
      }
      case 'response.failed': {
        const error = isObject(response.error) ? response.error : {};
        this.fail(textOf(error.code), textOf(error.message));
        break;
      }
      case 'error': {
        const error = isObject(d.error) ? d.error : d;
        this.fail(textOf(error.code) || textOf(error.type), textOf(error.message));
        break;
      }
    }
    return em.drain();
  }

  finish(): AnthropicEvent[] {
    this.em.finish();
    return this.em.drain();
  }
}
