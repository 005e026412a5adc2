// What an attachment shows on its chip and what the request carries of it.
import type { AttachmentKind } from '../chats/transcript';
import {
  attachmentBytes,
  isCutAttachment,
  plainTextExtractor,
  readText,
  type ChatAttachment,
  type Extractor,
} from './attachments';

const kindNames: Record<AttachmentKind, string> = {
  pdf: 'PDF',
  docx: 'Word',
  pptx: 'PowerPoint',
  xlsx: 'Excel',
  csv: 'CSV',
  text: 'Text',
  image: 'Image',
};

export function attachmentTokens(a: ChatAttachment): number {
  if (a.kind === 'image') return 1600;
  const tokens = Math.ceil(a.text.length / 4);
  return a.kind === 'pdf' ? Math.max(tokens, 1500 * (a.pages ?? 0)) : tokens;
}

function tokenText(n: number): string {
  if (n < 1000) return String(n);
  if (n < 10000) return `${(n / 1000).toFixed(1).replace(/\.0$/, '')}k`;
  return `${Math.round(n / 1000)}k`;
}

/** The chip: kind, pages or slides, a token estimate, and a mark when only the start was read. */
export function attachmentSummary(a: ChatAttachment): string {
  const parts = [kindNames[a.kind]];
  if (a.kind !== 'image' && a.pages != null) {
    const unit = a.kind === 'pptx' ? 'slide' : 'page';
    parts.push(a.pages === 1 ? `1 ${unit}` : `${a.pages} ${unit}s`);
  }
  parts.push(`about ${tokenText(attachmentTokens(a))} tokens`);
  if (isCutAttachment(a)) parts.push('first 200k characters only');
  return parts.join(' · ');
}

function base64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** The attachment as the request carries it; null once its bytes are gone. */
export interface RequestAttachment {
  name: string;
  kind: AttachmentKind;
  mediaType: string;
  source: { unit: string | null; week: number | null; page: null };
  base64?: string;
  text?: string;
}

export async function attachmentForRequest(
  a: ChatAttachment,
  extract?: Extractor,
): Promise<RequestAttachment | null> {
  const bytes = await attachmentBytes(a);
  if (bytes === null) return null;
  const out: RequestAttachment = {
    name: a.name,
    kind: a.kind,
    mediaType: a.mediaType,
    source: { unit: a.unit ?? null, week: a.week ?? null, page: null },
  };
  if (a.kind === 'pdf' || a.kind === 'image') out.base64 = base64(bytes);
  if (a.kind !== 'image') {
    out.text =
      a.text ||
      (await readText(a.kind, { name: a.name, bytes, mediaType: a.mediaType }, extract ?? plainTextExtractor))
        .text;
  }
  return out;
}
