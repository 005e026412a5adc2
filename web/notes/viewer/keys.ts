// The viewer's words and keys, as plain functions the components call.
import { words } from '../../platform/words';
import type { ViewerDocument } from './open';

export type PageAction = 'back' | 'forward' | 'first' | 'last' | 'present' | 'leave';

const keyActions: Record<string, PageAction> = {
  ArrowLeft: 'back',
  ArrowUp: 'back',
  PageUp: 'back',
  ArrowRight: 'forward',
  ArrowDown: 'forward',
  PageDown: 'forward',
  Home: 'first',
  End: 'last',
  f: 'present',
  F: 'present',
  Escape: 'leave',
};

function typingIn(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).closest !== 'function') return false;
  const el = target as HTMLElement;
  return el.isContentEditable || el.closest('input, textarea, select, [contenteditable="true"]') !== null;
}

/** What a key press does to the viewer, or null when it is not the viewer's to take. */
export function pageKeyAction(
  e: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey' | 'target'>,
  presentable: boolean,
): PageAction | null {
  if (e.metaKey || e.ctrlKey || e.altKey || typingIn(e.target)) return null;
  const action = keyActions[e.key] ?? null;
  if ((action === 'present' || action === 'leave') && !presentable) return null;
  return action;
}

export const clampPage = (page: number, count: number) =>
  Math.min(Math.max(1, Math.round(page) || 1), Math.max(1, count));

/** Whether the document pages at all: real pages, slides, and previews of more than one page. */
export function pagesOf(doc: ViewerDocument): number | null {
  if (doc.type === 'pages') return doc.pages;
  if (doc.type === 'html' && (doc.family === 'slides' || doc.pages > 1)) return doc.pages;
  return null;
}

export const isPresentable = (doc: ViewerDocument) =>
  doc.type === 'pages' || (doc.type === 'html' && doc.family === 'slides');

export function viewerLabel(name: string, page: number, count: number, presentable: boolean): string {
  return `${name}, page ${page} of ${count}. Left and right arrows change page${presentable ? ', f presents, Escape leaves' : ''}.`;
}

export function captionOf(doc: ViewerDocument): string | null {
  if (doc.type === 'pages') {
    if (doc.via === 'converter') return words.convertedPages;
    if (doc.via === 'quicklook') return words.previewSaved;
    return null;
  }
  if (doc.type === 'html') {
    const base = words.previewRendered;
    if (doc.omitted === 1) return `${base} One picture was too large to include.`;
    if (doc.omitted > 1) return `${base} ${doc.omitted} pictures were too large to include.`;
    return base;
  }
  if (doc.type === 'text' && doc.truncated) return 'Cut short at the display limit.';
  return null;
}

export function rowsText(rows: number, cut: boolean): string {
  return `${rows === 1 ? '1 row' : `${rows} rows`}${cut ? ', cut short at the display limit' : ''}`;
}

/** The canvas scale of a page: the device pixel ratio (at most 2, doubled while presenting),
 * never above the pixel cap on the long side nor below 0.2 of the page's own size. */
export function renderScale(
  page: { width: number; height: number },
  cssScale: number,
  devicePixelRatio: number,
  presenting: boolean,
  cap = 4096,
): number {
  const ratio = Math.min(Math.max(devicePixelRatio || 1, 1), 2) * (presenting ? 2 : 1);
  const longSide = Math.max(page.width, page.height);
  let scale = cssScale * ratio;
  if (longSide * scale > cap) scale = cap / longSide;
  return Math.max(scale, 0.2);
}
