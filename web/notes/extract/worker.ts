// What the extraction worker does with one file's bytes. The worker entry runs it off the page;
// the client loads this module into the page when no worker can run.
import { NO_SLIDES, PPTX_FALLBACK, readDeck } from './pptx';
import { capText, decodeText, hasLetterOrDigit, tidy } from './text';
import type { ExtractRequest, ExtractionResult } from './types';

export { capText, decodeText, unescapeXml, base64 } from './text';
export { PPTX_FALLBACK, resolvePart, slideParagraphs, slideRels } from './pptx';

export const NO_OCR =
  "This PDF has no text layer (it looks like a scan). Lumora doesn't run OCR, so add the key points by hand.";
const emptyDocument = 'This document has no text in it.';
const emptyWorkbook = 'Every sheet in this workbook is empty.';
const unreadable = "Lumora can't read this file type.";

type Partial = Omit<ExtractionResult, 'chars' | 'truncated' | 'mimeType' | 'name' | 'source'> & {
  stoppedEarly?: boolean;
};

async function loadPdf() {
  const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
  // pdf.js runs its own worker code on this thread: the extraction worker already is off the page.
  const scope = globalThis as { pdfjsWorker?: unknown };
  if (!scope.pdfjsWorker) scope.pdfjsWorker = await import('pdfjs-dist/legacy/build/pdf.worker.mjs');
  return pdfjs;
}

async function pdfText(bytes: Uint8Array, maxChars: number): Promise<Partial> {
  const pdfjs = await loadPdf();
  const doc = await pdfjs.getDocument({
    data: bytes,
    isEvalSupported: false,
    disableFontFace: true,
    useSystemFonts: false,
    useWorkerFetch: false,
    stopAtErrors: false,
    verbosity: 0,
  }).promise;
  try {
    const pages: string[] = [];
    let length = 0;
    let stoppedEarly = false;
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const content = await page.getTextContent();
      let text = '';
      for (const item of content.items) {
        if (!('str' in item)) continue;
        text += item.str;
        if (item.hasEOL) text += '\n';
      }
      page.cleanup();
      if (text.trim() === '') continue;
      pages.push(text);
      length += text.length + 2;
      if (length > maxChars && n < doc.numPages) {
        stoppedEarly = true;
        break;
      }
    }
    const text = tidy(pages.join('\n\n'));
    if (hasLetterOrDigit(text)) return { kind: 'pdf', text, pages: doc.numPages, stoppedEarly };
    return { kind: 'scanned', text: '', pages: doc.numPages, note: NO_OCR };
  } finally {
    await doc.destroy();
  }
}

async function docxText(bytes: Uint8Array): Promise<Partial> {
  const mammoth = (await import('mammoth')).default;
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  // The browser build reads `arrayBuffer`, the Node build (tests) `buffer`.
  const input = { arrayBuffer: buffer, buffer } as unknown as { arrayBuffer: ArrayBuffer };
  const { value } = await mammoth.extractRawText(input);
  const text = tidy(value);
  return text ? { kind: 'docx', text } : { kind: 'docx', text: '', note: emptyDocument };
}

function separatorOf(req: ExtractRequest): ',' | '\t' | null {
  const ext = req.name.toLowerCase().split('.').pop();
  if (req.mimeType === 'text/tab-separated-values' || ext === 'tsv') return '\t';
  if (req.mimeType === 'text/csv' || ext === 'csv') return ',';
  return null;
}

async function sheetText(req: ExtractRequest): Promise<Partial> {
  const XLSX = await import('@e965/xlsx');
  const options = { dense: true, cellFormula: false, cellHTML: false, cellDates: true } as const;
  const separator = separatorOf(req);
  const book = separator
    ? XLSX.read(decodeText(req.bytes), { ...options, type: 'string', FS: separator })
    : XLSX.read(req.bytes, { ...options, type: 'array' });
  const parts: string[] = [];
  let length = 0;
  let stoppedEarly = false;
  for (const [i, name] of book.SheetNames.entries()) {
    const rows = XLSX.utils.sheet_to_csv(book.Sheets[name], { FS: '\t', blankrows: false }).trim();
    if (!rows) continue;
    const part = `## ${name}\n${rows}`;
    parts.push(part);
    length += part.length + 2;
    if (length > req.maxChars && i + 1 < book.SheetNames.length) {
      stoppedEarly = true;
      break;
    }
  }
  const text = parts.join('\n\n');
  const sheets = [...book.SheetNames];
  return text
    ? { kind: 'sheet', text, sheets, stoppedEarly }
    : { kind: 'sheet', text: '', sheets, note: emptyWorkbook };
}

function deckText(bytes: Uint8Array, maxChars: number): Partial {
  const deck = readDeck(bytes, maxChars);
  if (deck.slides.length === 0) return { kind: 'pptx', text: '', slides: [], note: NO_SLIDES };
  return {
    kind: 'pptx',
    text: deck.text,
    pages: deck.slides.length,
    slides: deck.slides,
    note: PPTX_FALLBACK,
    stoppedEarly: deck.stoppedEarly,
  };
}

async function byKind(req: ExtractRequest): Promise<Partial> {
  switch (req.kind) {
    case 'pdf':
    case 'scanned':
      return pdfText(req.bytes, req.maxChars);
    case 'docx':
      return docxText(req.bytes);
    case 'sheet':
      return sheetText(req);
    case 'pptx':
      return deckText(req.bytes, req.maxChars);
    case 'text':
    case 'markdown':
      return { kind: req.kind, text: decodeText(req.bytes).trim() };
    default:
      return { kind: 'unsupported', text: '', note: unreadable };
  }
}

/** One file's text by its kind, capped at `maxChars`; a failure throws its sentence. */
export async function extractBytes(req: ExtractRequest): Promise<ExtractionResult> {
  let found: Partial;
  try {
    found = await byKind(req);
  } catch (e) {
    const message = e instanceof Error && e.message ? e.message : '';
    throw new Error(message || `Couldn't read ${req.name || 'that file'}`, { cause: e });
  }
  const { stoppedEarly, ...rest } = found;
  const capped = capText(rest.text, req.maxChars);
  return {
    ...rest,
    text: capped.text,
    chars: capped.text.length,
    truncated: capped.truncated || Boolean(stoppedEarly),
    mimeType: req.mimeType,
    name: req.name,
    source: 'extracted',
  };
}
