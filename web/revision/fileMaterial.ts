// Imported files as material for a study-set draft: each file's text read by the notes' document
// reader, and the names of the files it could not read, so the panel can say which were left out.
import { extractText } from '../notes';
import { materialBudget, type MaterialPiece } from './material';

export interface PickedFile {
  name: string;
  bytes: Uint8Array;
  mimeType?: string;
}

export async function fileMaterial(
  files: readonly PickedFile[],
): Promise<{ pieces: MaterialPiece[]; unread: { name: string; reason: string }[] }> {
  const pieces: MaterialPiece[] = [];
  const unread: { name: string; reason: string }[] = [];
  for (const f of files) {
    try {
      const read = await extractText(f.bytes, {
        name: f.name,
        maxChars: materialBudget,
        ...(f.mimeType ? { mimeType: f.mimeType } : {}),
      });
      if (read.text.trim()) pieces.push({ name: f.name, text: read.text });
      else unread.push({ name: f.name, reason: read.note ?? 'It has no text to read.' });
    } catch (e) {
      unread.push({ name: f.name, reason: e instanceof Error && e.message ? e.message : String(e) });
    }
  }
  return { pieces, unread };
}
