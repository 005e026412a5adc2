// One turn's request in the Anthropic Messages form: the body goes to Anthropic unchanged and
// through the adapters to the other providers.
import { isObject, type ContentBlock } from '../adapters/events';
import {
  imageAsJpegNotice,
  pdfAsTextNotice,
  providerCapabilities,
  providerCompanies,
  type ProviderId,
} from '../providers';
import { AssistantError } from './errors';
import { untrustedFence, type UntrustedFence } from './fence';
import { modelModes, type AgentMode } from './mode';
import {
  artifactSection,
  proposalSection,
  scopeHeader,
  systemPrompt,
  turnContext,
  type AiRuleLine,
  type Decision,
  type PromptUniversity,
  type ScopeKind,
} from './prompt';
import { definitionOf, offeredTools, type ToolRegistry } from './tools';

export type AttachmentKind = 'pdf' | 'docx' | 'pptx' | 'xlsx' | 'csv' | 'text' | 'image';

export interface RequestAttachment {
  name: string;
  kind: AttachmentKind;
  mediaType: string;
  source: { unit: string | null; week: number | null; page: number | null };
  /** PDFs and images. */
  base64?: string | null;
  /** Every kind but images: the extracted text. */
  text?: string | null;
}

export interface AgentMessage {
  role: string;
  content: string | ContentBlock[];
  attachments?: RequestAttachment[];
}

export type ChatScope =
  | { kind: 'none' }
  | {
      kind: 'unit';
      unit: string;
      week?: number | null;
      stream?: string | null;
      assessmentId?: string | null;
      label?: string | null;
    }
  | {
      kind: 'project';
      unit: string;
      dir: string;
      assessmentId?: string | null;
      label?: string | null;
      vessa?: string | null;
    };

export interface ArtifactRef {
  id: string;
  kind: string;
  title: string;
  version: number;
}

export interface AgentInput {
  messages: AgentMessage[];
  mode?: string;
  scope?: ChatScope;
  scopeText?: string | null;
  fence?: string | null;
  rules?: AiRuleLine[];
  decisions?: Decision[];
  focus?: Iterable<string>;
  images?: { media_type: string; data: string }[];
  /** Present, even empty, for chats; absent for single questions such as marking runs. */
  artifacts?: ArtifactRef[];
  artifactText?: string | null;
  instructions?: string | null;
  voice?: boolean;
}

export interface TraceEntry {
  name: string;
  arg: string;
  summary: string;
}

/** A document the model was sent, which its citations point back to by index. */
export interface DocumentRef {
  name: string;
  unit: string | null;
  week: number | null;
  page: number | null;
}

/** Turns a picture its provider cannot read into a JPEG within the limits, or null. */
export type ImageConverter = (image: { data: string; mediaType: string }) => Promise<string | null>;

export const requestBase64Budget: Record<ProviderId, number> = {
  anthropic: 33554432,
  openai: 33554432,
  gemini: 20971520,
  xai: 20971520,
};

export const maxImageChars = 7000000;
export const maxPictures = 4;
const readableImageTypes = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];

export const sendAtLeastOneText = 'Send at least one message';

/** The fence of a turn: the chat's tag, or a fresh one when it is missing or too short. */
export const fenceOfTurn = (tag: string | null | undefined): UntrustedFence =>
  untrustedFence(typeof tag === 'string' && tag.length >= 8 ? tag : undefined);

function scopeKindOf(scope: ChatScope): ScopeKind | null {
  if (scope.kind === 'unit') return 'unit';
  if (scope.kind === 'project') return scope.vessa ? 'vessa' : 'assignment';
  return null;
}

export interface RequestSettings {
  mode: AgentMode;
  model: string;
  provider: ProviderId;
  hasCanvas: boolean;
  hasVault: boolean;
  scope: ChatScope;
  scopeText: string | null;
  tools: ToolRegistry;
  university?: PromptUniversity | null;
  now: Date;
  convertImage?: ImageConverter;
}

export interface BuiltRequest {
  /** Everything but `messages`, which each round adds. */
  body: Record<string, unknown>;
  /** The tools this turn offers; a call to any other is not run. */
  offered: string[];
  betas: string[];
  context: string;
  messages: ContentMessage[];
  documents: DocumentRef[];
  trace: TraceEntry[];
  fence: UntrustedFence;
}

export interface ContentMessage {
  role: 'user' | 'assistant';
  content: string | ContentBlock[];
}

export async function buildRequest(input: AgentInput, s: RequestSettings): Promise<BuiltRequest> {
  const fence = fenceOfTurn(input.fence);
  const artifactsOn = input.artifacts !== undefined;
  const tools = offeredTools(s.tools, {
    hasCanvas: s.hasCanvas,
    hasVault: s.hasVault,
    artifacts: artifactsOn,
    projectScope: s.scope.kind === 'project',
  });
  const offered = new Set(tools.map((t) => t.name));

  const system = [systemPrompt(input.rules ?? [], s.hasCanvas, s.hasVault, s.university)];
  if (tools.some((t) => t.group === 'proposal')) system.push(proposalSection);
  if (offered.has('create_artifact') || offered.has('update_artifact')) system.push(artifactSection);
  const instructions = input.instructions?.trim();
  if (instructions)
    system.push(
      `The student's own instructions for this project. Follow them where they do not conflict with the rules above:\n${instructions}`,
    );
  const scopeKind = scopeKindOf(s.scope);
  if (scopeKind && s.scopeText?.trim())
    system.push(`${scopeHeader(scopeKind, 'unit' in s.scope ? s.scope.unit : '')}\n${s.scopeText}`);

  let context = turnContext(input, s.now, s.hasVault, s.hasCanvas);
  if (artifactsOn && input.artifacts!.length && input.artifactText) {
    const block = fence.block('ARTIFACTS', input.artifactText);
    if (block) context += `\n${block}`;
  }

  const { messages, documents, trace } = await buildMessages(
    input,
    s.provider,
    fence,
    context,
    s.convertImage,
  );

  const mode = modelModes[s.mode];
  const body: Record<string, unknown> = {
    model: s.model,
    max_tokens: mode.maxTokens,
    system: [{ type: 'text', text: system.join('\n'), cache_control: { type: 'ephemeral' } }],
    output_config: { effort: mode.effort },
  };
  if (s.mode === 'deep') body.thinking = { type: 'adaptive', display: 'summarized' };
  if (tools.length) body.tools = tools.map(definitionOf);
  let betas: string[] = [];
  if (s.provider === 'anthropic' && s.model === modelModes.deep.model) {
    body.fallbacks = 'default';
    betas = ['server-side-fallback-2026-07-01'];
  }
  return { body, offered: [...offered], betas, context, messages, documents, trace, fence };
}

const blank = (v: unknown) => typeof v !== 'string' || !v.trim();

function attachmentBlocks(
  attachments: readonly RequestAttachment[],
  provider: ProviderId,
  fence: UntrustedFence,
  documents: DocumentRef[],
): ContentBlock[] {
  const can = providerCapabilities[provider];
  const out: ContentBlock[] = [];
  for (const a of attachments) {
    const name = fence.inline(a.name ?? '', 120) || 'Attachment';
    let block: ContentBlock | null = null;
    if (a.kind === 'image') {
      if (a.base64 && readableImageTypes.includes(a.mediaType))
        out.push({ type: 'image', source: { type: 'base64', media_type: a.mediaType, data: a.base64 } });
      continue;
    }
    if (a.kind === 'pdf' && can.pdf === 'pages') {
      if (!a.base64) continue;
      block = {
        type: 'document',
        source: { type: 'base64', media_type: 'application/pdf', data: a.base64 },
        title: name,
      };
    } else {
      const data = fence.block(`ATTACHMENT ${name}`, a.text ?? '');
      if (!data) {
        if (a.kind === 'pdf')
          throw new AssistantError(
            `A scanned PDF has no text, and ${provider === 'xai' ? 'Grok' : 'this provider'} can't read PDF pages. Remove it, or switch to Claude, OpenAI or Gemini in Settings.`,
            413,
          );
        continue;
      }
      block = { type: 'document', source: { type: 'text', media_type: 'text/plain', data }, title: name };
    }
    if (can.citations) block.citations = { enabled: true };
    documents.push({
      name,
      unit: a.source?.unit ?? null,
      week: a.source?.week ?? null,
      page: a.source?.page ?? null,
    });
    out.push(block);
  }
  return out;
}

function validImage(block: ContentBlock): boolean {
  const src = block.source;
  return (
    isObject(src) &&
    src.type === 'base64' &&
    typeof src.media_type === 'string' &&
    readableImageTypes.includes(src.media_type) &&
    typeof src.data === 'string' &&
    src.data.length >= 1 &&
    src.data.length <= maxImageChars
  );
}

function cleanCache(block: ContentBlock, out: ContentBlock): ContentBlock {
  const cc = block.cache_control;
  if (isObject(cc) && cc.type === 'ephemeral')
    out.cache_control =
      cc.ttl === '5m' || cc.ttl === '1h' ? { type: 'ephemeral', ttl: cc.ttl } : { type: 'ephemeral' };
  return out;
}

/** The block as it may be sent, or null when it may not. */
function validBlock(block: unknown): ContentBlock | null {
  if (!isObject(block)) return null;
  if (block.type === 'text')
    return blank(block.text) ? null : cleanCache(block, { type: 'text', text: block.text });
  if (block.type === 'image')
    return validImage(block) ? cleanCache(block, { type: 'image', source: block.source }) : null;
  if (block.type === 'document') {
    const src = block.source;
    const ok =
      isObject(src) &&
      typeof src.data === 'string' &&
      src.data !== '' &&
      ((src.type === 'base64' && src.media_type === 'application/pdf') ||
        (src.type === 'text' && src.media_type === 'text/plain'));
    if (!ok) return null;
    const out: ContentBlock = { type: 'document', source: src };
    if (!blank(block.title)) out.title = block.title;
    if (isObject(block.citations) && typeof block.citations.enabled === 'boolean')
      out.citations = { enabled: block.citations.enabled };
    return cleanCache(block, out);
  }
  return null;
}

async function buildMessages(
  input: AgentInput,
  provider: ProviderId,
  fence: UntrustedFence,
  context: string,
  convertImage: ImageConverter | undefined,
): Promise<{ messages: ContentMessage[]; documents: DocumentRef[]; trace: TraceEntry[] }> {
  const documents: DocumentRef[] = [];
  const trace: TraceEntry[] = [];
  const messages: ContentMessage[] = [];
  for (const m of input.messages ?? []) {
    if (m.role !== 'user' && m.role !== 'assistant') continue;
    let content: string | ContentBlock[] = m.content;
    if (m.role === 'user' && m.attachments?.length) {
      const own =
        typeof m.content === 'string'
          ? m.content.trim()
            ? [{ type: 'text', text: m.content }]
            : []
          : m.content;
      content = [...attachmentBlocks(m.attachments, provider, fence, documents), ...own];
      if (provider === 'xai')
        for (const a of m.attachments)
          if (a.kind === 'pdf')
            trace.push({ name: 'attachment', arg: a.name, summary: pdfAsTextNotice('xai') });
    }
    if (typeof content === 'string') {
      if (content.trim()) messages.push({ role: m.role, content });
      continue;
    }
    const blocks = Array.isArray(content)
      ? content.map(validBlock).filter((b): b is ContentBlock => !!b)
      : [];
    if (blocks.length) messages.push({ role: m.role, content: blocks });
  }
  if (!messages.length || messages[0].role !== 'user') throw new AssistantError(sendAtLeastOneText, 400);

  const last = messages[messages.length - 1];
  if (last.role === 'user') {
    let blocks: ContentBlock[] =
      typeof last.content === 'string' ? [{ type: 'text', text: last.content }] : [...last.content];
    if (context) {
      const at = blocks.findIndex((b) => b.type === 'text');
      const ctx = { type: 'text', text: context };
      blocks = at < 0 ? [...blocks, ctx] : [...blocks.slice(0, at), ctx, ...blocks.slice(at)];
    }
    const pictures = (input.images ?? [])
      .map((p) => ({ type: 'image', source: { type: 'base64', media_type: p.media_type, data: p.data } }))
      .filter(validImage)
      .slice(0, maxPictures);
    blocks = [...pictures, ...blocks];
    messages[messages.length - 1] = { role: 'user', content: blocks };
  }

  if (provider !== 'anthropic') {
    const reads = providerCapabilities[provider].images;
    let converted = 0;
    for (const m of messages) {
      if (typeof m.content === 'string') continue;
      for (let i = 0; i < m.content.length; i++) {
        const b = m.content[i];
        const src = b.source as { media_type?: string; data?: string } | undefined;
        if (b.type !== 'image' || !src || reads.includes(src.media_type ?? '')) continue;
        const jpeg = convertImage
          ? await convertImage({ data: src.data ?? '', mediaType: src.media_type ?? '' })
          : null;
        if (!jpeg) {
          const who = provider === 'xai' ? 'Grok' : providerCompanies[provider];
          throw new AssistantError(
            `${who} can't read that image type, and Lumora couldn't convert it. Use a PNG or JPEG.`,
            415,
          );
        }
        m.content[i] = { ...b, source: { type: 'base64', media_type: 'image/jpeg', data: jpeg } };
        converted++;
      }
    }
    if (converted)
      trace.push({
        name: 'attachment',
        arg: `${converted} image${converted === 1 ? '' : 's'}`,
        summary: imageAsJpegNotice(provider),
      });
  }

  markNewestAttachment(messages);

  let total = 0;
  for (const m of messages)
    if (typeof m.content !== 'string')
      for (const b of m.content) {
        const src = b.source as { type?: string; data?: unknown } | undefined;
        if (src?.type === 'base64' && typeof src.data === 'string') total += src.data.length;
      }
  if (total > requestBase64Budget[provider])
    throw new AssistantError(
      provider === 'anthropic'
        ? 'Those attachments are more than one request can carry (32 MB). Remove one and ask again.'
        : `Those attachments are more than one request to ${providerCompanies[provider]} can carry. Remove one and ask again.`,
      413,
    );
  return { messages, documents, trace };
}

function markNewestAttachment(messages: ContentMessage[]): void {
  for (let i = messages.length - 1; i >= 0; i--) {
    const content = messages[i].content;
    if (typeof content === 'string') continue;
    for (let j = content.length - 1; j >= 0; j--) {
      if (content[j].type !== 'document' && content[j].type !== 'image') continue;
      content[j] = { ...content[j], cache_control: { type: 'ephemeral' } };
      return;
    }
  }
}
