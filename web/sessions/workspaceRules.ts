// The session workspace's small rules: the notes column's share, what the assistant is told about
// the screen, and which learning-platform items the week offers.
import { readLocal, writeLocal } from '../lib/storage';
import type { ModuleItem } from '../study/materials/materials';
import type { StampUnit } from './stamps';
import type { FileRef } from './sessionRecord';

export const notesSplitKey = 'lumora-notes-split';
export const splitDefault = 0.4;
export const splitMin = 0.24;
export const splitMax = 0.62;
export const splitStep = 0.02;

export const clampSplit = (share: number) =>
  Math.round(Math.min(splitMax, Math.max(splitMin, share)) * 1000) / 1000;

/** The stored share, kept within its bounds; anything unreadable is the default. */
export function readSplit(raw: string | null = readLocal(notesSplitKey)): number {
  const n = raw === null || raw.trim() === '' ? Number.NaN : Number(raw);
  return Number.isFinite(n) ? clampSplit(n) : splitDefault;
}

export function saveSplit(share: number): number {
  const kept = clampSplit(share);
  writeLocal(notesSplitKey, kept.toFixed(3));
  return kept;
}

/** The share a pointer at x gives: the room right of it over the workspace's width. */
export const splitAt = (right: number, width: number, x: number) =>
  width > 0 ? clampSplit((right - x) / width) : splitDefault;

export type AttachmentKind = 'pdf' | 'docx' | 'pptx' | 'xlsx' | 'csv' | 'text' | 'image';

export function attachmentKind(name: string): AttachmentKind | null {
  const ext = /\.([a-z0-9]+)$/i.exec(name)?.[1]?.toLowerCase() ?? '';
  if (['pdf', 'docx', 'pptx', 'xlsx', 'csv'].includes(ext)) return ext as AttachmentKind;
  if (ext === 'md' || ext === 'txt') return 'text';
  if (['png', 'jpg', 'jpeg', 'gif', 'webp'].includes(ext)) return 'image';
  return null;
}

export const excerptChars = 2000;

export interface AskInput {
  unit: string;
  week: number;
  stream: 'lecture' | 'tutorial';
  document: FileRef | null;
  stampUnit: StampUnit;
  page: number;
  /** The page count once the viewer knows it. */
  pages: number | null;
  pageText: string;
  field: string;
}

/** The request that opens the assistant panel about what is on screen. */
export function askContext(a: AskInput): Record<string, unknown> {
  const paged = a.document !== null && a.pages !== null;
  const request: Record<string, unknown> = {
    where: 'panel',
    contextLabel: paged
      ? `${a.unit} Week ${a.week}, ${a.stampUnit} ${a.page}`
      : `${a.unit} Week ${a.week} ${a.stream}`,
    unit: a.unit,
    week: a.week,
  };
  if (a.document) {
    request.documentName = a.document.name;
    request.documentPath = a.document.path;
    const kind = attachmentKind(a.document.name);
    if (kind) request.attachments = [{ name: a.document.name, kind, vaultPath: a.document.path }];
  }
  if (paged) request.page = a.page;
  if (paged && a.pageText.trim() !== '') request.pageText = a.pageText;
  if (a.field.trim() !== '') request.notesExcerpt = a.field.slice(-excerptChars);
  return request;
}

export type ItemRole = 'slides' | 'questions' | 'solution' | 'recording' | 'other';

const roleWords: Record<ItemRole, string | null> = {
  slides: 'Slides',
  questions: 'Questions',
  solution: 'Solution',
  recording: 'Recording',
  other: null,
};

/** What an item is to the class, read from its title. */
export function moduleItemRole(item: Pick<ModuleItem, 'title'>): ItemRole {
  const title = item.title.toLowerCase();
  if (/echo\s*360|lecture capture|recording/.test(title)) return 'recording';
  if (/solution|answers|worked/.test(title)) return 'solution';
  if (/question|tutorial|workshop|problem set|exercise/.test(title)) return 'questions';
  if (/slide|deck|lecture|notes/.test(title)) return 'slides';
  return 'other';
}

export const roleLabel = (item: Pick<ModuleItem, 'type' | 'title'>) =>
  roleWords[moduleItemRole(item)] ?? item.type;

/** A file item, or a page with at least one file in it. */
export const isFileItem = (item: Pick<ModuleItem, 'type' | 'fileIds'>) =>
  item.type === 'File' || (item.type === 'Page' && item.fileIds.length > 0);

/** The file an item brings: a file's own id, else the first file inside a page. */
export function itemFileId(item: Pick<ModuleItem, 'type' | 'contentId' | 'fileIds'>): string | null {
  if (item.type === 'File' && item.contentId) return item.contentId;
  return item.fileIds[0] ?? null;
}

/** The address of a recording item when it is secure, else null. */
export function recordingAddress(items: readonly ModuleItem[]): string | null {
  for (const item of items) {
    if (moduleItemRole(item) !== 'recording') continue;
    const url = item.type === 'ExternalUrl' ? item.externalUrl : null;
    if (url && /^https:\/\//i.test(url)) return url;
  }
  return null;
}

/** The typed transcript, then the recorded one; either alone when the other is blank. */
export const joinedTranscript = (typed: string, recorded: string) =>
  [typed.trim(), recorded.trim()].filter((t) => t !== '').join('\n');
