// What a provider needs back on the next turn and the Anthropic form has no place for (thought
// signatures, encrypted reasoning) rides in the conversation as a marked redacted-thinking block.
import { isObject, type ContentBlock } from './events';

const carryPrefix = 'lumora-carry:';

export function carryBlock(provider: string, value: unknown): ContentBlock {
  return { type: 'redacted_thinking', data: `${carryPrefix}${provider}:${JSON.stringify(value)}` };
}

/** The value a block carries for this provider, or undefined for any other block. */
export function readCarry(block: unknown, provider: string): unknown {
  if (!isObject(block) || block.type !== 'redacted_thinking' || typeof block.data !== 'string')
    return undefined;
  const head = `${carryPrefix}${provider}:`;
  if (!block.data.startsWith(head)) return undefined;
  try {
    return JSON.parse(block.data.slice(head.length)) as unknown;
  } catch {
    return undefined;
  }
}

/** A conversation the provider cannot be sent; its message is for the student. */
export class AdapterError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'AdapterError';
  }
}
