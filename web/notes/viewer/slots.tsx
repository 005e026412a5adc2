// What the viewer lends the pages through the documents contract.
import type { DocumentViewerSlotProps } from '../../shell/contracts/documents';
import { extensionOf } from '../classify';
import { openableExtensions, vaultReveal } from './commands';
import { VaultDocumentViewer } from './DocumentViewer';
import { extractText } from '../extract/client';
import { readVaultBytes } from '../writes';

export function PathDocumentViewer({ path, ...view }: DocumentViewerSlotProps) {
  return <VaultDocumentViewer path={path} {...view} />;
}

export const canOpenOriginal = (path: string) => openableExtensions.includes(extensionOf(path));
export const openOriginal = (path: string) => vaultReveal(path, 'open');
export const revealInFolder = (path: string) => vaultReveal(path, 'reveal');

/** A chosen file's text by the document reader; held in no cache, since it lies outside the folder. */
export async function readFileText(file: File): Promise<{ text: string; note?: string | null }> {
  const read = await extractText(file, { name: file.name, mimeType: file.type || undefined, cache: false });
  return { text: read.text, note: read.note ?? null };
}

/** A notes-folder file's text for the assistant, or null when the file cannot be read. */
export async function documentText(path: string): Promise<{ text: string; note?: string | null } | null> {
  const bytes = await readVaultBytes(path);
  if (bytes === null) return null;
  const name = path.slice(path.lastIndexOf('/') + 1);
  const read = await extractText(bytes, { name, cache: false });
  return { text: read.text, note: read.note ?? null };
}
