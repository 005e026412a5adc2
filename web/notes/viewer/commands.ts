// The back end's document commands as the viewer calls them: the file preview, the
// conversion to PDF, and opening or revealing a file where it lies.
import { words } from '../../platform/words';
import { invoke, isDesktopApp } from '../../bridge';
import { messageOf } from '../../lib/errorText';

export const needsDesktopText = 'Showing a document needs the Lumora desktop app.';

export type PreviewKind = 'slides' | 'document' | 'sheet' | 'pdf';

export interface Preview {
  kind: PreviewKind;
  pages: string[];
  pictures: string[];
  width: number | null;
  height: number | null;
  labels: string[];
  pdf: string | null;
  omitted: number;
}

/** A failure whose sentence is shown as the reason a file could not be shown. */
export class DocumentError extends Error {}

const kinds: readonly string[] = ['slides', 'document', 'sheet', 'pdf'];
const allowedPicture =
  /^data:(?:image\/(?:png|jpeg|gif|webp|bmp|tiff)|application\/pdf);base64,[A-Za-z0-9+/]*={0,2}$/;
const nothingToShow = words.previewEmpty;

const positive = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : null);
const allStrings = (v: unknown): v is string[] => Array.isArray(v) && v.every((s) => typeof s === 'string');

/** The answer of `quicklook_preview` when it is a preview the viewer can show safely, else null. */
export function validPreview(value: unknown): Preview | null {
  if (!value || typeof value !== 'object') return null;
  const v = value as Record<string, unknown>;
  if (typeof v.kind !== 'string' || !kinds.includes(v.kind) || !allStrings(v.pages)) return null;
  const pictures = v.pictures ?? [];
  if (!allStrings(pictures) || !pictures.every((p) => allowedPicture.test(p))) return null;
  if (v.kind === 'pdf' && typeof v.pdf !== 'string') return null;
  return {
    kind: v.kind as PreviewKind,
    pages: v.pages,
    pictures,
    width: positive(v.width),
    height: positive(v.height),
    labels: allStrings(v.labels) ? v.labels : [],
    pdf: typeof v.pdf === 'string' ? v.pdf : null,
    omitted: typeof v.omitted === 'number' && v.omitted > 0 ? Math.floor(v.omitted) : 0,
  };
}

/** The preview of a notes-folder file (relative path), validated. */
export async function quicklookPreview(rel: string): Promise<Preview> {
  if (!isDesktopApp()) throw new DocumentError(needsDesktopText);
  let answer: unknown;
  try {
    answer = await invoke('quicklook_preview', { rel });
  } catch (e) {
    throw new DocumentError(messageOf(e) || words.previewFailed);
  }
  const preview = validPreview(answer);
  if (!preview) throw new DocumentError(nothingToShow);
  return preview;
}

/** Converts a notes-folder file (absolute path) to PDF and answers the PDF's path. */
export async function officeToPdf(path: string): Promise<string> {
  if (!isDesktopApp()) throw new DocumentError(needsDesktopText);
  let answer: unknown;
  try {
    answer = await invoke('office_to_pdf', { path });
  } catch (e) {
    throw new DocumentError(messageOf(e) || words.convertFailed);
  }
  if (typeof answer !== 'string' || !answer) throw new DocumentError(words.convertFailed);
  return answer;
}

/** Opens a notes-folder file in its default app, or shows it in the file manager. */
export async function vaultReveal(rel: string, action: 'open' | 'reveal'): Promise<void> {
  await invoke('vault_reveal', { rel, action });
}

/** The extensions the back end opens in their default app. */
export const openableExtensions: readonly string[] = [
  'pdf',
  'doc',
  'docx',
  'ppt',
  'pptx',
  'xls',
  'xlsx',
  'csv',
  'md',
  'txt',
  'png',
  'jpg',
  'jpeg',
  'key',
  'pages',
  'numbers',
];
