// The text of a file in the notes folder for the assistant. The document viewer's extractor reads
// PDFs, Word files and the rest once the frame hands it over; until then, and for any file it
// gives nothing for, Markdown and plain text are read as they are.
import { readVaultText } from '../../notes/vaultFiles';

export interface DocumentText {
  text: string;
  /** What the extractor says about the file, such as a scanned PDF. */
  note?: string | null;
}

export type DocumentTextReader = (path: string) => Promise<DocumentText | null>;

let extractor: DocumentTextReader | null = null;

/** Hands over the extractor; null takes it back. */
export function setDocumentTextReader(reader: DocumentTextReader | null): void {
  extractor = reader;
}

const plainKinds = ['markdown', 'text'];
const plainName = /\.(md|markdown|txt)$/i;

/** A file's text, or null when nothing can read it. */
export async function documentText(path: string, kind?: string): Promise<DocumentText | null> {
  if (extractor) {
    const got = await extractor(path).catch(() => null);
    if (got && (got.text.trim() || got.note)) return got;
  }
  if (!(kind ? plainKinds.includes(kind) : plainName.test(path))) return null;
  const text = await readVaultText(path);
  return text === null ? null : { text };
}
