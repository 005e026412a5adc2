// What kind of file a document is, by its bytes first and its name after.

export type FileKind =
  'pdf' | 'scanned' | 'docx' | 'sheet' | 'pptx' | 'markdown' | 'text' | 'image' | 'unsupported';

export interface Classification {
  kind: FileKind;
  mimeType: string;
  note?: string;
}

export const officeExtensions = {
  slides: ['pptx', 'ppt', 'key'],
  documents: ['docx', 'doc', 'pages'],
  sheets: ['xlsx', 'xls', 'xlsm', 'numbers'],
} as const;

const allOffice: readonly string[] = [
  ...officeExtensions.slides,
  ...officeExtensions.documents,
  ...officeExtensions.sheets,
];

export function baseName(path: string): string {
  return (
    String(path ?? '')
      .replace(/[/\\]+$/, '')
      .split(/[/\\]/)
      .pop() ?? ''
  );
}

/** The lower-case text after the last "." of the last segment, unless that "." begins it. */
export function extensionOf(name: string): string {
  const base = baseName(name);
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : '';
}

export function isOfficeFile(name: string): boolean {
  return allOffice.includes(extensionOf(name));
}

const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
const XLSM = 'application/vnd.ms-excel.sheet.macroenabled.12';
const PPTX = 'application/vnd.openxmlformats-officedocument.presentationml.presentation';
const XLS = 'application/vnd.ms-excel';

const convertNote = (ext: string, app: string) =>
  `Lumora can't read a .${ext} itself. It converts one with ${app}, which is not installed.`;
const pictureNote = (what: string) => `${what} images can't be sent to the model. Convert it to PNG or JPEG.`;

const iWork: Record<string, string> = { key: 'Keynote', pages: 'Pages', numbers: 'Numbers' };

const byExtension: Record<string, Classification> = {
  pdf: { kind: 'pdf', mimeType: 'application/pdf' },
  docx: { kind: 'docx', mimeType: DOCX },
  docm: { kind: 'docx', mimeType: 'application/vnd.ms-word.document.macroenabled.12' },
  dotx: { kind: 'docx', mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.template' },
  csv: { kind: 'sheet', mimeType: 'text/csv' },
  tsv: { kind: 'sheet', mimeType: 'text/tab-separated-values' },
  xls: { kind: 'sheet', mimeType: XLS },
  xlsb: { kind: 'sheet', mimeType: XLS },
  xlsx: { kind: 'sheet', mimeType: XLSX },
  xlsm: { kind: 'sheet', mimeType: XLSM },
  xltx: { kind: 'sheet', mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.template' },
  xltm: { kind: 'sheet', mimeType: 'application/vnd.ms-excel.template.macroenabled.12' },
  md: { kind: 'markdown', mimeType: 'text/markdown' },
  markdown: { kind: 'markdown', mimeType: 'text/markdown' },
  mdown: { kind: 'markdown', mimeType: 'text/markdown' },
  mkd: { kind: 'markdown', mimeType: 'text/markdown' },
  json: { kind: 'text', mimeType: 'application/json' },
  png: { kind: 'image', mimeType: 'image/png' },
  jpg: { kind: 'image', mimeType: 'image/jpeg' },
  jpeg: { kind: 'image', mimeType: 'image/jpeg' },
  gif: { kind: 'image', mimeType: 'image/gif' },
  webp: { kind: 'image', mimeType: 'image/webp' },
  pptx: { kind: 'pptx', mimeType: PPTX },
  ppt: {
    kind: 'unsupported',
    mimeType: 'application/vnd.ms-powerpoint',
    note: convertNote('ppt', 'Keynote'),
  },
  key: {
    kind: 'unsupported',
    mimeType: 'application/x-iwork-keynote-sffkey',
    note: convertNote('key', 'Keynote'),
  },
  doc: { kind: 'unsupported', mimeType: 'application/msword', note: convertNote('doc', 'Pages') },
  pages: {
    kind: 'unsupported',
    mimeType: 'application/x-iwork-pages-sffpages',
    note: convertNote('pages', 'Pages'),
  },
  numbers: {
    kind: 'unsupported',
    mimeType: 'application/x-iwork-numbers-sffnumbers',
    note: convertNote('numbers', 'Numbers'),
  },
};
for (const ext of ['txt', 'text', 'log', 'yaml', 'yml', 'rst', 'tex', 'bib']) {
  byExtension[ext] = { kind: 'text', mimeType: 'text/plain' };
}

const byMime: Record<string, FileKind> = {
  'application/pdf': 'pdf',
  [DOCX]: 'docx',
  [XLSX]: 'sheet',
  [XLSM]: 'sheet',
  [XLS]: 'sheet',
  [PPTX]: 'pptx',
  'text/csv': 'sheet',
  'text/tab-separated-values': 'sheet',
  'text/markdown': 'markdown',
  'text/x-markdown': 'markdown',
  'image/png': 'image',
  'image/jpeg': 'image',
  'image/gif': 'image',
  'image/webp': 'image',
};

const startsWith = (b: Uint8Array, sig: number[], at = 0) => sig.every((v, i) => b[at + i] === v);
const ascii = (b: Uint8Array, from: number, to: number) => {
  let s = '';
  for (let i = Math.max(0, from); i < Math.min(b.length, to); i++) s += String.fromCharCode(b[i]);
  return s;
};

function byContent(bytes: Uint8Array, ext: string): Classification | null {
  if (ascii(bytes, 0, 1024).includes('%PDF-')) return { kind: 'pdf', mimeType: 'application/pdf' };
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47])) return { kind: 'image', mimeType: 'image/png' };
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return { kind: 'image', mimeType: 'image/jpeg' };
  if (ascii(bytes, 0, 4) === 'GIF8') return { kind: 'image', mimeType: 'image/gif' };
  if (ascii(bytes, 0, 4) === 'RIFF' && ascii(bytes, 8, 12) === 'WEBP')
    return { kind: 'image', mimeType: 'image/webp' };
  if (ascii(bytes, 0, 2) === 'BM')
    return { kind: 'unsupported', mimeType: 'image/bmp', note: pictureNote('BMP') };
  if (startsWith(bytes, [0x49, 0x49, 0x2a, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2a])) {
    return { kind: 'unsupported', mimeType: 'image/tiff', note: pictureNote('TIFF') };
  }
  const brand = ascii(bytes, 4, 12);
  if (brand === 'ftypheic' || brand === 'ftypheix') {
    return { kind: 'unsupported', mimeType: 'image/heic', note: pictureNote('HEIC') };
  }
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0])) {
    const named = byExtension[ext];
    if (named?.kind === 'sheet') return { kind: 'sheet', mimeType: named.mimeType };
    return {
      kind: 'unsupported',
      mimeType: 'application/x-ole-storage',
      note: "Old Office formats (.doc, .ppt) aren't supported. Save it as .docx or PDF.",
    };
  }
  if (startsWith(bytes, [0x50, 0x4b, 0x03, 0x04]) || startsWith(bytes, [0x50, 0x4b, 0x05, 0x06])) {
    const seen = ascii(bytes, 0, 64 * 1024) + '\n' + ascii(bytes, bytes.length - 128 * 1024, bytes.length);
    if (seen.includes('word/document.xml') || seen.includes('word/_rels'))
      return { kind: 'docx', mimeType: DOCX };
    if (seen.includes('xl/workbook.xml') || seen.includes('xl/worksheets/')) {
      return { kind: 'sheet', mimeType: ext === 'xlsm' ? XLSM : XLSX };
    }
    if (seen.includes('ppt/presentation.xml') || seen.includes('ppt/slides/'))
      return { kind: 'pptx', mimeType: PPTX };
    if (seen.includes('mimetypeapplication/vnd.oasis.opendocument')) {
      return {
        kind: 'unsupported',
        mimeType: 'application/vnd.oasis.opendocument',
        note: "OpenDocument files aren't supported. Save it as .docx or PDF.",
      };
    }
    // Keynote, Pages and Numbers files are zip packages too; their name says which, and the note
    // says what would read them.
    if (ext in iWork) return { ...byExtension[ext] };
    return {
      kind: 'unsupported',
      mimeType: 'application/zip',
      note: "Zip archives aren't extracted. Add the files inside it instead.",
    };
  }
  return null;
}

function looksLikeText(bytes: Uint8Array): boolean {
  const n = Math.min(bytes.length, 4096);
  let control = 0;
  for (let i = 0; i < n; i++) {
    const b = bytes[i];
    if (b === 0) return false;
    if (b < 9 || (b >= 14 && b <= 31)) control++;
  }
  return n === 0 || control / n < 0.05;
}

export function classifyFile(file: {
  bytes?: Uint8Array | null;
  name?: string | null;
  mimeType?: string | null;
}): Classification {
  const ext = extensionOf(file.name ?? '');
  const bytes = file.bytes ?? null;
  if (bytes && bytes.length >= 4) {
    const found = byContent(bytes, ext);
    if (found) return found;
  }
  const named = byExtension[ext];
  if (named) return { ...named };
  const mime = (file.mimeType ?? '').split(';')[0].trim().toLowerCase();
  if (mime) {
    const kind = byMime[mime];
    if (kind) return { kind, mimeType: mime };
    if (mime.startsWith('image/')) return { kind: 'unsupported', mimeType: mime, note: pictureNote(mime) };
    if (mime === 'application/json' || mime.startsWith('text/')) return { kind: 'text', mimeType: mime };
  }
  if (bytes && looksLikeText(bytes)) return { kind: 'text', mimeType: 'text/plain' };
  return {
    kind: 'unsupported',
    mimeType: mime || 'application/octet-stream',
    note: mime ? `Lumora can't read ${mime} files yet.` : "Lumora couldn't tell what kind of file this is.",
  };
}

/** The kind of a file by its name alone. */
export function fileKindOf(name: string): FileKind {
  return classifyFile({ name }).kind;
}
