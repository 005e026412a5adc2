// What the viewer opens a file as: real pages, the preview's pages, a picture, text, a table, or
// nothing with the reasons why. Nothing here throws; every failure is a `none` with its sentence.
import { words } from '../../platform/words';
import { baseName, classifyFile, extensionOf, fileKindOf } from '../classify';
import { extractText } from '../extract/client';
import { viewerMemoryDocuments, viewerVaultDocuments } from '../extract/limits';
import type { Slide } from '../extract/types';
import { vaultRoot } from '../location';
import { notesPlatform } from '../platform';
import { imageDocument, sheetDocument, textDocument, type SheetTable } from './inPage';
import { DocumentError, officeToPdf, quicklookPreview, type Preview } from './commands';
import { openPdf, pdfPageText, type PdfDocument } from './pdf';

export type { SheetTable } from './inPage';
export { stripHtmlComments } from './inPage';

export type HtmlFamily = 'slides' | 'document' | 'sheet';

export type ViewerDocument =
  | { type: 'pages'; doc: PdfDocument; pages: number; via: 'file' | 'quicklook' | 'converter' }
  | {
      type: 'html';
      family: HtmlFamily;
      pages: number;
      pageHtml(n: number): string;
      width: number | null;
      height: number | null;
      labels: string[];
      omitted: number;
      text(n: number): string;
    }
  | { type: 'image'; url: string }
  | { type: 'text'; markdown: string; truncated: boolean }
  | { type: 'sheet'; sheets: SheetTable[] }
  | { type: 'none'; why: string; text?: (n: number) => string | null };

/** A notes-folder file by its relative path, or a file held in memory (a chat attachment). */
export type DocumentSource =
  { path: string; name?: string } | { key: string; name: string; bytes: Uint8Array; mimeType?: string };

export const isVaultSource = (s: DocumentSource): s is { path: string; name?: string } => 'path' in s;

const unreadable = 'That file could not be read.';
const notInFolder = 'That file could not be read from your notes folder.';
const cannotShow = 'Lumora cannot show this kind of file.';
const notSaved = 'It is not saved in your notes folder, so Lumora cannot show it here.';

const previewExtensions = ['pptx', 'ppt', 'key', 'docx', 'doc', 'pages', 'xlsx', 'xls', 'numbers'];
const convertExtensions = [...previewExtensions, 'xlsm'];
const slideExtensions = ['pptx', 'ppt', 'key'];

export const isSlideFile = (name: string) => slideExtensions.includes(extensionOf(name));

const none = (why: string, text?: (n: number) => string | null): ViewerDocument =>
  text ? { type: 'none', why, text } : { type: 'none', why };

/** Steps every source shares: PDFs, pictures, text and tables; null when the file is none of them. */
async function openInPage(
  bytes: Uint8Array,
  name: string,
  mimeType?: string,
): Promise<ViewerDocument | null> {
  const found = classifyFile({ bytes, name, mimeType });
  if (found.kind === 'pdf' || found.kind === 'scanned') {
    try {
      const doc = await openPdf(bytes);
      return { type: 'pages', doc, pages: doc.numPages, via: 'file' };
    } catch {
      return none('That pdf could not be opened, so the pages cannot be shown.');
    }
  }
  if (found.kind === 'image' || found.mimeType.startsWith('image/'))
    return imageDocument(bytes, found.mimeType);
  const named = fileKindOf(name);
  if ((found.kind === 'markdown' || found.kind === 'text') && (named === 'markdown' || named === 'text')) {
    return textDocument(bytes, found.kind);
  }
  const ext = extensionOf(name);
  if (ext === 'csv' || ext === 'tsv') return sheetDocument(bytes, name);
  return null;
}

function base64Bytes(text: string): Uint8Array {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

/** The visible text of one preview page. */
export function htmlText(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.querySelectorAll('style, script, title').forEach((el) => el.remove());
  return (doc.body?.textContent ?? doc.documentElement.textContent ?? '').replace(/\s+/g, ' ').trim();
}

const slideText = (slide: Slide) => [slide.title, ...slide.lines].filter(Boolean).join('\n');

function htmlDocument(preview: Preview, slides: Slide[] | null): ViewerDocument {
  const built = new Map<number, string>();
  const family = preview.kind as HtmlFamily;
  const pageHtml = (n: number): string => {
    const held = built.get(n);
    if (held !== undefined) {
      built.delete(n);
      built.set(n, held);
      return held;
    }
    const html = (preview.pages[n - 1] ?? '').replace(
      /\u0001(\d+)\u0001/g,
      (_m, i: string) => preview.pictures[Number(i)] ?? '',
    );
    built.set(n, html);
    // Pages with their pictures in them are large; only the last few are kept.
    while (built.size > 3) built.delete(built.keys().next().value!);
    return html;
  };
  const ownSlides =
    family === 'slides' && slides !== null && slides.length === preview.pages.length ? slides : null;
  return {
    type: 'html',
    family,
    pages: preview.pages.length,
    pageHtml,
    width: preview.width,
    height: preview.height,
    labels: preview.labels,
    omitted: preview.omitted,
    text: (n) => (ownSlides ? slideText(ownSlides[n - 1]) : htmlText(preview.pages[n - 1] ?? '')),
  };
}

async function deckSlides(abs: string, name: string): Promise<Slide[] | null> {
  if (extensionOf(name) !== 'pptx') return null;
  try {
    return (await extractText(abs, { name })).slides ?? null;
  } catch {
    return null;
  }
}

const withStop = (reason: string) => (/[.!?…]["'”’)]*$/.test(reason) ? reason : `${reason}.`);

async function openVault(source: {
  path: string;
  name?: string;
}): Promise<{ doc: ViewerDocument; key: string | null }> {
  let root: string | null;
  let fs;
  try {
    fs = notesPlatform().fs;
    root = await vaultRoot();
  } catch {
    return { doc: none(notInFolder), key: null };
  }
  if (root === null) return { doc: none(notInFolder), key: null };
  const abs = `${root.replace(/\/+$/, '')}/${source.path}`;
  const last = baseName(source.path);
  const name = extensionOf(last) ? last : source.name || last;
  let key: string;
  try {
    const info = await fs.stat(abs);
    key = [source.path, info.size, info.mtime ? info.mtime.getTime() : 0].join('\0');
  } catch {
    return { doc: none(notInFolder), key: null };
  }
  const held = vaultCache.get(key);
  if (held) return { doc: await held, key: null };
  let bytes: Uint8Array;
  try {
    bytes = await fs.readFile(abs);
  } catch {
    return { doc: none(notInFolder), key: null };
  }
  const inPage = await openInPage(bytes, name);
  if (inPage) return { doc: inPage, key };

  const ext = extensionOf(name);
  const reasons: string[] = [];
  if (previewExtensions.includes(ext)) {
    try {
      const preview = await quicklookPreview(source.path);
      if (preview.kind === 'pdf') {
        const doc = await openPdf(base64Bytes(preview.pdf!)).catch(() => null);
        if (doc) return { doc: { type: 'pages', doc, pages: doc.numPages, via: 'quicklook' }, key };
        reasons.push(words.previewFailed);
      } else if (preview.pages.length === 0) {
        reasons.push(words.previewNothing);
      } else {
        const slides = preview.kind === 'slides' ? await deckSlides(abs, name) : null;
        return { doc: htmlDocument(preview, slides), key };
      }
    } catch (e) {
      reasons.push(e instanceof DocumentError ? e.message : words.previewFailed);
    }
  }
  if (convertExtensions.includes(ext)) {
    try {
      const pdfPath = await officeToPdf(abs);
      const pdfBytes = await fs.readFile(pdfPath).catch(() => null);
      const doc = pdfBytes && (await openPdf(pdfBytes).catch(() => null));
      if (doc) return { doc: { type: 'pages', doc, pages: doc.numPages, via: 'converter' }, key };
      reasons.push('The converted pdf could not be opened.');
    } catch (e) {
      reasons.push(e instanceof DocumentError ? e.message : words.convertFailed);
    }
  }
  const why = [...new Set(reasons.filter((r) => r.trim()).map(withStop))].join(' ') || cannotShow;
  if (ext === 'pptx') {
    const slides = await deckSlides(abs, name);
    if (slides?.length)
      return { doc: none(why, (n) => (slides[n - 1] ? slideText(slides[n - 1]) : null)), key: null };
  }
  return { doc: none(why), key: null };
}

async function openMemory(source: {
  key: string;
  name: string;
  bytes: Uint8Array;
  mimeType?: string;
}): Promise<ViewerDocument> {
  const inPage = await openInPage(source.bytes, source.name, source.mimeType);
  if (inPage) return inPage;
  return none(convertExtensions.includes(extensionOf(source.name)) ? notSaved : cannotShow);
}

const vaultCache = new Map<string, Promise<ViewerDocument>>();
const memoryCache = new Map<string, Promise<ViewerDocument>>();

function keep(
  cache: Map<string, Promise<ViewerDocument>>,
  key: string,
  doc: Promise<ViewerDocument>,
  limit: number,
) {
  cache.set(key, doc);
  while (cache.size > limit) cache.delete(cache.keys().next().value!);
}

/** Forgets every opened document (tests, and a new notes folder). */
export function clearDocumentCache(): void {
  vaultCache.clear();
  memoryCache.clear();
}

/**
 * Opens a source for the viewer. A notes-folder file is kept by its path, size and modification
 * time, so a file changed in another app opens afresh; only documents that opened are kept.
 */
export async function openDocument(source: DocumentSource): Promise<ViewerDocument> {
  try {
    if (isVaultSource(source)) {
      const { doc, key } = await openVault(source);
      if (key && doc.type !== 'none') keep(vaultCache, key, Promise.resolve(doc), viewerVaultDocuments);
      return doc;
    }
    const held = memoryCache.get(source.key);
    if (held) return await held;
    const doc = await openMemory(source);
    if (doc.type !== 'none') keep(memoryCache, source.key, Promise.resolve(doc), viewerMemoryDocuments);
    return doc;
  } catch {
    return none(unreadable);
  }
}

export function documentPageCount(doc: ViewerDocument): number | null {
  if (doc.type === 'pages' || doc.type === 'html') return doc.pages;
  if (doc.type === 'none') return null;
  return 1;
}

/** The text of one page of a source, or null when it has none. */
export async function documentPageText(source: DocumentSource, page: number): Promise<string | null> {
  const doc = await openDocument(source);
  try {
    switch (doc.type) {
      case 'pages':
        return page >= 1 && page <= doc.pages ? await pdfPageText(doc.doc, page) : null;
      case 'html':
        return page >= 1 && page <= doc.pages ? doc.text(page) : null;
      case 'text':
        return doc.markdown;
      case 'sheet':
        return doc.sheets.map((s) => s.rows.map((r) => r.join('\t')).join('\n')).join('\n\n');
      case 'none':
        return doc.text?.(page) ?? null;
      default:
        return null;
    }
  } catch {
    return null;
  }
}

/** A deck's text with "[Slide N]" before each slide, or null when the source is no deck. */
export async function slidesText(source: DocumentSource): Promise<string | null> {
  const name = isVaultSource(source) ? source.name || baseName(source.path) : source.name;
  const doc = await openDocument(source);
  const slideDeck =
    (doc.type === 'html' && doc.family === 'slides') ||
    isSlideFile(isVaultSource(source) ? baseName(source.path) : name);
  if (!slideDeck) return null;
  const count =
    doc.type === 'pages' || doc.type === 'html' ? doc.pages : doc.type === 'none' && doc.text ? Infinity : 0;
  const parts: string[] = [];
  for (let n = 1; n <= count; n++) {
    const text = await documentPageText(source, n);
    if (text === null) break;
    parts.push(`[Slide ${n}]\n${text}`);
  }
  return parts.length ? parts.join('\n\n') : null;
}
