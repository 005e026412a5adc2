// Reading a request body in the Anthropic Messages form, as both request translators need it.
import { isObject, textOf, type ContentBlock } from './events';

/** A message's content as blocks: a non-blank string is one text block. */
export function blocksOf(content: unknown): ContentBlock[] {
  if (typeof content === 'string') return content.trim() ? [{ type: 'text', text: content }] : [];
  if (Array.isArray(content)) return content.filter(isObject);
  return [];
}

export function systemText(system: unknown): string {
  if (typeof system === 'string') return system;
  if (!Array.isArray(system)) return '';
  return system
    .map((b) => (isObject(b) && typeof b.text === 'string' ? b.text : ''))
    .filter(Boolean)
    .join('\n\n');
}

export function documentText(block: ContentBlock): string {
  const data = isObject(block.source) ? textOf(block.source.data) : '';
  const title = typeof block.title === 'string' ? block.title.trim() : '';
  return title ? `Document: ${title}\n${data}` : data;
}

export interface ImageData {
  data: string;
  mediaType: string;
}

/** An image block's picture when it carries its data inline. */
export function imageOf(block: ContentBlock): ImageData | null {
  const source = block.source;
  if (!isObject(source) || typeof source.data !== 'string') return null;
  return { data: source.data, mediaType: textOf(source.media_type) };
}

/** A document block's PDF bytes (base64) when it carries them inline. */
export function pdfOf(block: ContentBlock): string | null {
  const source = block.source;
  if (!isObject(source) || source.type !== 'base64' || source.media_type !== 'application/pdf') return null;
  return typeof source.data === 'string' ? source.data : null;
}

export function toolResultOf(block: ContentBlock): { text: string; images: ImageData[] } {
  const content = block.content;
  if (typeof content === 'string') return { text: content, images: [] };
  if (!Array.isArray(content)) return { text: '', images: [] };
  const texts: string[] = [];
  const images: ImageData[] = [];
  for (const part of content) {
    if (!isObject(part)) continue;
    if (part.type === 'text' && typeof part.text === 'string') texts.push(part.text);
    if (part.type === 'image' && isObject(part.source) && typeof part.source.media_type === 'string') {
      const image = imageOf(part);
      if (image) images.push(image);
    }
  }
  return { text: texts.join('\n'), images };
}

/** The fields both translators read; everything else of the body stays behind. */
export function bodyParts(body: unknown) {
  const b = isObject(body) ? body : {};
  return {
    model: b.model,
    maxTokens: b.max_tokens,
    system: systemText(b.system),
    tools: Array.isArray(b.tools) ? b.tools.filter(isObject) : [],
    messages: Array.isArray(b.messages) ? b.messages.filter(isObject) : [],
  };
}
