// Files and long pastes attached to a question: checked and read when added, copied into the notes
// folder where a resumed chat can send them again, and otherwise held in memory for this chat.
import { createVaultFile, readVaultBytes } from '../../notes';
import { extractText } from '../../notes/extract/client';
import { ExtractionError } from '../../notes/extract/types';
import { messageOf } from '../../lib/errorText';
import { slugify } from '../chats/text';
import type { AttachmentKind, TurnAttachment } from '../chats/transcript';

export interface ChatAttachment {
  id: string;
  name: string;
  kind: AttachmentKind;
  mediaType: string;
  size: number;
  vaultPath: string | null;
  pages: number | null;
  text: string;
  unit?: string;
  week?: number;
}

/** What the text extractor reports of a document; it stands in for the document reader's result. */
export interface Extraction {
  text: string;
  pages?: number | null;
  slides?: number | null;
  truncated?: boolean;
}

/** Reads a document's text without caching it. */
export type Extractor = (file: {
  name: string;
  bytes: Uint8Array;
  mediaType: string;
  kind: AttachmentKind;
}) => Promise<Extraction>;

/** Where a chat's copies go: the open chat's scope as far as attachments need it. */
export interface AttachScope {
  /** The project's or workspace's folder, when the chat is in one. */
  dir?: string | null;
  /** Set for a chat in an assessment's project. */
  assessmentId?: string | null;
  unit?: string | null;
  week?: number | null;
}

export interface AttachOptions {
  scope: AttachScope | null;
  chatId: string;
  incognito: boolean;
  /** Attachments the chat already holds, sent and pending. */
  count: number;
  extract?: Extractor;
}

export class AttachError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'AttachError';
  }
}

export const maxChatAttachments = 20;
export const maxAttachmentBytes = 31457280;
export const maxAttachmentChars = 200000;

const bytesById = new Map<string, Uint8Array>();
const cutIds = new Set<string>();
let counter = 0;

const byExtension: Record<string, AttachmentKind> = {
  pdf: 'pdf',
  docx: 'docx',
  pptx: 'pptx',
  xlsx: 'xlsx',
  csv: 'csv',
  md: 'text',
  markdown: 'text',
  txt: 'text',
  png: 'image',
  jpg: 'image',
  jpeg: 'image',
  gif: 'image',
  webp: 'image',
};
const byMime: Record<string, AttachmentKind> = {
  'application/pdf': 'pdf',
  'text/plain': 'text',
  'text/markdown': 'text',
  'text/csv': 'csv',
  'image/png': 'image',
  'image/jpeg': 'image',
  'image/gif': 'image',
  'image/webp': 'image',
};
const kindTypes: Record<AttachmentKind, string> = {
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  csv: 'text/csv',
  text: 'text/plain',
  image: 'image/png',
};
const imageTypes: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
};

/** The file picker's accepted endings and types. */
export const attachAccept =
  '.pdf,.docx,.pptx,.xlsx,.csv,.txt,.md,.png,.jpg,.jpeg,.gif,.webp,' + Object.keys(byMime).join(',');

const extensionOf = (name: string) => /\.([^./]+)$/.exec(name)?.[1]?.toLowerCase() ?? '';

export function attachmentKindOf(name: string, type: string): AttachmentKind | null {
  return byExtension[extensionOf(name)] ?? byMime[type.split(';')[0].trim().toLowerCase()] ?? null;
}

function mediaTypeOf(kind: AttachmentKind, name: string, type: string): string {
  const ext = extensionOf(name);
  if (kind === 'image') return imageTypes[ext] ?? (type.startsWith('image/') ? type : 'image/png');
  if (kind === 'text' && (ext === 'md' || ext === 'markdown')) return 'text/markdown';
  return kindTypes[kind];
}

function newId(): string {
  const random = Array.from(crypto.getRandomValues(new Uint8Array(6)), (b) => (b % 36).toString(36)).join('');
  return `att-${Date.now().toString(36)}-${++counter}-${random}`;
}

/** Text kinds read as they are; other documents need the document reader. */
export const plainTextExtractor: Extractor = async ({ name, bytes, kind }) => {
  if (kind !== 'text' && kind !== 'csv') throw new AttachError(`Lumora can't read ${name} here.`);
  const text = new TextDecoder().decode(bytes);
  return { text: text.slice(0, maxAttachmentChars), truncated: text.length > maxAttachmentChars };
};

/** Documents through the notes' document reader (uncached: the copy is the attachment's own). */
export const documentExtractor: Extractor = async (file) => {
  if (file.kind === 'text' || file.kind === 'csv') return plainTextExtractor(file);
  try {
    const read = await extractText(file.bytes, {
      name: file.name,
      mimeType: file.mediaType,
      maxChars: maxAttachmentChars,
      cache: false,
    });
    return { text: read.text, pages: read.pages ?? null, truncated: read.truncated };
  } catch (error) {
    if (error instanceof ExtractionError) throw new AttachError(error.message);
    throw error;
  }
};

/** A file name safe to write: no separators or control characters, no leading dots, 120 at most. */
export function copyName(name: string, fallback = 'Attachment'): string {
  const clean = name
    .replace(/[/\\:\u0000-\u001f\u007f]/g, ' ')
    .replace(/\s+/g, ' ')
    .replace(/^[.\s]+/, '')
    .slice(0, 120)
    .trim();
  return clean || fallback;
}

function copyFolder(scope: AttachScope | null, chatId: string): string {
  const dir = scope?.dir?.replace(/\/+$/, '');
  if (dir && dir.startsWith('Vessa/Projects/')) return `${dir}/Knowledge`;
  if (dir && scope?.assessmentId) return `${dir}/files`;
  return `_lumora/attachments/${slugify(chatId, 96)}`;
}

/** Writes the copy under the first free name (name, name-2 … name-99); null when none is written. */
async function writeCopy(folder: string, name: string, bytes: Uint8Array): Promise<string | null> {
  const file = copyName(name);
  const dot = file.lastIndexOf('.');
  const stem = dot > 0 ? file.slice(0, dot) : file;
  const ext = dot > 0 ? file.slice(dot) : '';
  try {
    for (let n = 1; n <= 99; n++) {
      const path = `${folder}/${n === 1 ? stem : `${stem}-${n}`}${ext}`;
      if (await createVaultFile(path, bytes)) return path;
    }
  } catch {
    // No copy is not a failure: the bytes stay in memory for this chat.
  }
  return null;
}

export async function readText(
  kind: AttachmentKind,
  file: { name: string; bytes: Uint8Array; mediaType: string },
  extract: Extractor,
): Promise<{ text: string; pages: number | null; cut: boolean }> {
  if (kind === 'image') return { text: '', pages: 1, cut: false };
  const r = await extract({ ...file, kind });
  const text = r.text.slice(0, maxAttachmentChars);
  return {
    text,
    pages: r.slides ?? r.pages ?? null,
    cut: r.truncated === true || r.text.length >= maxAttachmentChars,
  };
}

export async function prepareAttachment(
  file: { name: string; type: string; bytes: Uint8Array },
  options: AttachOptions,
): Promise<ChatAttachment> {
  const kind = attachmentKindOf(file.name, file.type ?? '');
  if (!kind)
    throw new AttachError(
      `${file.name} is not a file Lumora can attach. PDF, Word, PowerPoint, Excel, CSV, Markdown, text and images can.`,
    );
  if (options.count >= maxChatAttachments)
    throw new AttachError(
      `A chat can hold ${maxChatAttachments} attachments. Start a new chat to attach more.`,
    );
  if (file.bytes.length > maxAttachmentBytes)
    throw new AttachError(
      `${file.name} is ${Math.ceil(file.bytes.length / 1048576)} MB. Attachments can be up to 30 MB each.`,
    );
  const mediaType = mediaTypeOf(kind, file.name, file.type ?? '');
  const id = newId();
  try {
    const { text, pages, cut } = await readText(
      kind,
      { ...file, mediaType },
      options.extract ?? documentExtractor,
    );
    let vaultPath: string | null = null;
    if (!options.incognito && /\.(?:pdf|docx|md|txt)$/i.test(file.name)) {
      vaultPath = await writeCopy(copyFolder(options.scope, options.chatId), file.name, file.bytes);
    }
    if (vaultPath === null) bytesById.set(id, file.bytes);
    if (cut) cutIds.add(id);
    const attachment: ChatAttachment = {
      id,
      name: file.name,
      kind,
      mediaType,
      size: file.bytes.length,
      vaultPath,
      pages,
      text,
    };
    if (options.scope?.unit) attachment.unit = options.scope.unit;
    if (options.scope?.week != null) attachment.week = options.scope.week;
    return attachment;
  } catch (e) {
    throw new AttachError(`Couldn't attach ${file.name}: ${messageOf(e)}`);
  }
}

export function isLongPaste(text: string): boolean {
  return text.length > 2000;
}

export async function attachPastedText(text: string, options: AttachOptions): Promise<ChatAttachment> {
  try {
    return await prepareAttachment(
      { name: 'Pasted text.txt', type: 'text/plain', bytes: new TextEncoder().encode(text) },
      options,
    );
  } catch (e) {
    if (e instanceof AttachError && !e.message.startsWith("Couldn't attach Pasted text.txt")) throw e;
    throw new AttachError(
      `Couldn't attach that paste: ${messageOf(e).replace(/^Couldn't attach Pasted text\.txt: /, '')}`,
    );
  }
}

/** An attachment of a resumed chat read again from its copy; null when the copy is gone. */
export async function reopenAttachment(
  saved: TurnAttachment,
  extract?: Extractor,
): Promise<ChatAttachment | null> {
  const path = saved.vaultPath;
  if (!path || path.startsWith('/') || path.split(/[/\\]/).includes('..')) return null;
  const bytes = await readVaultBytes(path);
  if (bytes === null) return null;
  const mediaType = mediaTypeOf(saved.kind, saved.name, '');
  const id = newId();
  try {
    const { text, pages, cut } = await readText(
      saved.kind,
      { name: saved.name, bytes, mediaType },
      extract ?? documentExtractor,
    );
    if (cut) cutIds.add(id);
    return {
      id,
      name: saved.name,
      kind: saved.kind,
      mediaType,
      size: bytes.length,
      vaultPath: path,
      pages,
      text,
    };
  } catch {
    return {
      id,
      name: saved.name,
      kind: saved.kind,
      mediaType,
      size: bytes.length,
      vaultPath: path,
      pages: null,
      text: '',
    };
  }
}

/** What a transcript keeps of an attachment. */
export function turnAttachmentOf(a: ChatAttachment): TurnAttachment {
  return { name: a.name, kind: a.kind, vaultPath: a.vaultPath };
}

export async function attachmentBytes(a: ChatAttachment): Promise<Uint8Array | null> {
  const held = bytesById.get(a.id);
  if (held) return held;
  return a.vaultPath ? readVaultBytes(a.vaultPath) : null;
}

export async function hasAttachmentBytes(a: ChatAttachment): Promise<boolean> {
  return (await attachmentBytes(a)) !== null;
}

/** Forgets held bytes and cut marks for the given ids, or for every attachment. */
export function forgetAttachments(ids?: readonly string[]): void {
  if (!ids) {
    bytesById.clear();
    cutIds.clear();
    return;
  }
  for (const id of ids) {
    bytesById.delete(id);
    cutIds.delete(id);
  }
}

/** Whether only the start of the attachment's text was read. */
export function isCutAttachment(a: ChatAttachment): boolean {
  return cutIds.has(a.id);
}
