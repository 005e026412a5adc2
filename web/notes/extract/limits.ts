// The caps of extraction and of the viewer, and what a chat attachment may be.

const MiB = 1_048_576;

export const maxExtractBytes = 64 * MiB;
export const defaultMaxChars = 200_000;
export const workerTimeoutMs = 180_000;
export const memoryCacheSize = 32;
export const deckEntryBytes = 32 * MiB;
export const maxSlides = 400;
export const maxDeckPictures = 120;
export const maxPictureBytes = 4 * MiB;
export const viewerTextChars = 500_000;
export const viewerSheetRows = 2_000;
export const viewerSheetColumns = 60;
export const viewerVaultDocuments = 4;
export const viewerMemoryDocuments = 8;
export const viewerPagePixels = 4_096;
export const thumbnailWidth = 132;
export const thumbnailReach = 8;

export const attachmentLimits = {
  perFileBytes: 30 * MiB,
  perChat: 20,
  perRequestBase64: 32 * MiB,
  pasteChipChars: 2_000,
  accept: [
    '.pdf',
    '.docx',
    '.pptx',
    '.xlsx',
    '.csv',
    '.txt',
    '.md',
    '.png',
    '.jpg',
    '.jpeg',
    '.gif',
    '.webp',
    'application/pdf',
    'text/plain',
    'text/markdown',
    'text/csv',
    'image/png',
    'image/jpeg',
    'image/gif',
    'image/webp',
  ],
} as const;

/** The cap a caller asked for: the default when none, at least 1. */
export function charCap(maxChars: number | undefined): number {
  if (maxChars === undefined || !Number.isFinite(maxChars)) return defaultMaxChars;
  return Math.max(1, Math.floor(maxChars));
}
