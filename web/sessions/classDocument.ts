// The class document read for a making: its text by slide or page, and the three inputs fitted
// into one request with the note of what was left out.
import { absoluteVaultPath } from '../notes/workspaces';
import { extractText } from '../notes';
import {
  fitClassInputs,
  normaliseDocText,
  nothingToWorkFrom,
  type DocUnit,
  type FittedInputs,
  type ReadDocument,
} from './generation';
import type { FileRef, MadeFrom } from './sessionRecord';

/** What a reader gives: a whole body, or a page count and a reader of each page. */
export type DocumentReading =
  { body: string } | { pages: number; page(n: number): Promise<string>; why?: string | null };

export type DocumentReader = (file: FileRef) => Promise<DocumentReading>;

export async function readClassDocument(
  file: FileRef,
  unit: DocUnit,
  reader: DocumentReader,
): Promise<ReadDocument> {
  const empty = (why: string, count = 1): ReadDocument => ({
    name: file.name,
    unit: null,
    count,
    parts: [],
    why,
  });
  let reading: DocumentReading;
  try {
    reading = await reader(file);
  } catch {
    return empty('It could not be opened.');
  }
  if ('body' in reading) {
    const text = normaliseDocText(reading.body);
    return {
      name: file.name,
      unit: null,
      count: 1,
      parts: text ? [{ n: 1, text }] : [],
      why: text ? null : 'There is no text in it to read. It may be a scan or all pictures.',
    };
  }
  if (reading.pages < 1) return empty(reading.why || 'Lumora has no reader for that kind of file.', 0);
  const parts: { n: number; text: string }[] = [];
  for (let first = 1; first <= reading.pages; first += 8) {
    const batch = Array.from({ length: Math.min(8, reading.pages - first + 1) }, (_, i) => first + i);
    const texts = await Promise.all(batch.map((n) => reading.page(n).then(normaliseDocText, () => '')));
    texts.forEach((text, i) => text && parts.push({ n: batch[i], text }));
  }
  return {
    name: file.name,
    unit: reading.pages >= 2 ? unit : null,
    count: reading.pages,
    parts,
    why:
      parts.length > 0
        ? null
        : reading.why || 'There is no text in it to read. It may be a scan or all pictures.',
  };
}

/** The desktop reader: the document's extracted text, slide by slide where the extractor gives slides. */
export const desktopDocumentReader: DocumentReader = async (file) => {
  const r = await extractText(await absoluteVaultPath(file.path), { name: file.name });
  if (r.slides && r.slides.length > 0) {
    const slides = r.slides;
    return {
      pages: slides.length,
      page: async (n) => [slides[n - 1].title, ...slides[n - 1].lines].join('\n'),
    };
  }
  return { body: r.text };
};

/** The text of one page of a document, or nothing; a document without pages is its one page. */
export async function readPageText(
  file: FileRef,
  page: number,
  reader: DocumentReader = desktopDocumentReader,
): Promise<string> {
  const r = await reader(file);
  if ('body' in r) return page === 1 ? normaliseDocText(r.body) : '';
  return page >= 1 && page <= r.pages ? normaliseDocText(await r.page(page)) : '';
}

const noFinalStop = (s: string) => s.replace(/\.$/, '');
const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

export async function prepareClassInputs(input: {
  file: FileRef | null;
  unit: DocUnit;
  notes: string;
  transcript: string;
  maxChars: number;
  read: DocumentReader;
}): Promise<{ ok: false; message: string } | { ok: true; fitted: FittedInputs; from: MadeFrom }> {
  const doc = input.file ? await readClassDocument(input.file, input.unit, input.read) : null;
  const readable = doc !== null && doc.parts.length > 0;
  if (!readable && !input.notes.trim() && !input.transcript.trim()) {
    if (!doc) return { ok: false, message: nothingToWorkFrom };
    return {
      ok: false,
      message: `${doc.name} could not be read (${noFinalStop(doc.why ?? 'It could not be read.')}), and there are no notes or transcript to work from. Write some notes, or record or paste a transcript.`,
    };
  }
  const fitted = fitClassInputs(
    { document: readable ? doc : null, notes: input.notes, transcript: input.transcript },
    input.maxChars,
  );
  const notes = [
    fitted.dropped.length > 0
      ? `Too long for one request, so these were left out: ${fitted.dropped.join(', ')}.`
      : '',
    doc && !readable
      ? `${doc.name} could not be read (${noFinalStop(doc.why ?? 'It could not be read.')}), so it is not in this.`
      : '',
  ].filter(Boolean);
  let label: string | undefined;
  if (readable && doc) {
    if (doc.unit) {
      const blank = doc.count - doc.parts.length;
      label = `${doc.name} (${counted(doc.count, doc.unit)}${blank > 0 ? `, ${blank} with no text to read` : ''})`;
    } else label = doc.name;
  }
  const from: MadeFrom = {
    ...(label ? { document: label } : {}),
    notes: fitted.notes.trim() !== '',
    transcript: fitted.transcript.trim() !== '',
    ...(notes.length > 0 ? { leftOut: notes.join(' ') } : {}),
  };
  return { ok: true, fitted, from };
}
