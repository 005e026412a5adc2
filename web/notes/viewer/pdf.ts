// pdf.js as the viewer uses it: documents opened from bytes, pages drawn by its own worker.
import type { PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';

export type PdfDocument = PDFDocumentProxy;

let library: Promise<typeof import('pdfjs-dist/legacy/build/pdf.mjs')> | null = null;

function pdfjs() {
  library ??= (async () => {
    const lib = await import('pdfjs-dist/legacy/build/pdf.mjs');
    if (!lib.GlobalWorkerOptions.workerSrc) {
      lib.GlobalWorkerOptions.workerSrc = (
        await import('pdfjs-dist/legacy/build/pdf.worker.mjs?url')
      ).default;
    }
    return lib;
  })();
  return library;
}

/** A PDF from its bytes; the bytes are copied, so the caller keeps its own. */
export async function openPdf(bytes: Uint8Array): Promise<PdfDocument> {
  const lib = await pdfjs();
  return lib.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    disableFontFace: false,
    useSystemFonts: false,
    stopAtErrors: false,
    verbosity: 0,
  }).promise;
}

/** One page's text, its items joined as extraction joins them. */
export async function pdfPageText(doc: PdfDocument, page: number): Promise<string> {
  const content = await (await doc.getPage(page)).getTextContent();
  let text = '';
  for (const item of content.items) {
    if (!('str' in item)) continue;
    text += item.str;
    if (item.hasEOL) text += '\n';
  }
  return text.trim();
}
