// Which files of a chosen or dropped batch the import takes, and why the others are left out.
import { sanitiseSegment } from '../workspaces/naming';

export type Treatment = 'note' | 'text' | 'read' | 'copy';

export const importTreatments: Readonly<Record<string, Treatment>> = {
  md: 'note',
  txt: 'text',
  docx: 'read',
  pdf: 'read',
  pptx: 'read',
  key: 'copy',
  pages: 'copy',
  xlsx: 'copy',
  numbers: 'copy',
  rtf: 'copy',
  csv: 'copy',
  png: 'copy',
  jpg: 'copy',
  jpeg: 'copy',
  heic: 'copy',
  gif: 'copy',
};

export const importAccept = Object.keys(importTreatments)
  .map((ext) => `.${ext}`)
  .join(',');
export const importKindsText =
  'Markdown, text, Word, PDF, PowerPoint, Keynote, Pages, Excel, Numbers, RTF, CSV and pictures.';

export const importLimits = {
  list: 500,
  dropped: 20_000,
  depth: 24,
  bytes: 67_108_864,
  nameBytes: 120,
  folderLevels: 8,
  guessChars: 2_000,
  preReadMax: 60,
  rowsPerFolder: 60,
  openFoldersMax: 12,
  studySetTexts: 12,
} as const;

export const hiddenFolderNames = [
  'node_modules',
  '__pycache__',
  'venv',
  '_builds',
  'dist',
  'build',
  '_lumora',
];
const packageEndings = [
  '.key',
  '.pages',
  '.numbers',
  '.app',
  '.photoslibrary',
  '.xcodeproj',
  '.bundle',
  '.framework',
  '.rtfd',
  '.sparsebundle',
  '.playground',
];

export const isHiddenFolder = (name: string) =>
  name.startsWith('.') || hiddenFolderNames.includes(name.toLowerCase());
export const isPackageFolder = (name: string) => {
  const lower = name.toLowerCase();
  return packageEndings.some((ending) => lower.endsWith(ending));
};

/** A file as the picker or a drop gives it. */
export interface RawFile {
  path: string;
  file: File;
}

export interface ImportEntry {
  id: string;
  path: string;
  name: string;
  ext: string;
  size: number;
  mtime: number;
  treatment: Treatment;
  /** The safe file name and source folders, or null when none can be made. */
  safeName: string | null;
  safeFolders: string[];
  file: File;
}

export interface Skipped {
  hidden: number;
  packages: number;
  cloud: number;
  types: Record<string, number>;
  big: string[];
  empty: number;
  unsafe: number;
  over: number;
  repeats: number;
}

export const noSkips = (): Skipped => ({
  hidden: 0,
  packages: 0,
  cloud: 0,
  types: {},
  big: [],
  empty: 0,
  unsafe: 0,
  over: 0,
  repeats: 0,
});

const utf8 = new TextEncoder();

function cutBytes(text: string, max: number): string {
  let out = '';
  let bytes = 0;
  for (const ch of text) {
    const n = utf8.encode(ch).length;
    if (bytes + n > max) break;
    out += ch;
    bytes += n;
  }
  return out;
}

function safeSegment(text: string): string {
  return cutBytes(sanitiseSegment(text.trim(), ''), importLimits.nameBytes).replace(/[.\s-]+$/, '');
}

/** The file name the import writes, or null when nothing safe is left of it. */
export function safeFileName(name: string): string | null {
  const trimmed = name.trim();
  const dot = trimmed.lastIndexOf('.');
  const stem = safeSegment(dot > 0 ? trimmed.slice(0, dot) : trimmed);
  if (stem === '') return null;
  const ext = dot > 0 ? trimmed.slice(dot + 1).toLowerCase() : '';
  return ext ? `${stem}.${ext}` : stem;
}

/** The last source folders made safe, empty ones dropped. */
export function safeFolderPath(folders: readonly string[]): string[] {
  return folders
    .map(safeSegment)
    .filter((s) => s !== '')
    .slice(-importLimits.folderLevels);
}

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
};

const hiddenNames = ['thumbs.db', 'desktop.ini', 'icon\r'];
const partialEndings = ['tmp', 'part', 'crdownload', 'download'];

let nextId = 0;

/** Why a file is left out, or null when it is kept. */
function leftOut(segments: string[], size: number): keyof Skipped | { type: string } | null {
  const name = segments[segments.length - 1] ?? '';
  const folders = segments.slice(0, -1);
  if (segments.some((s) => s === '..' || s.includes('\0') || s.includes('\\'))) return 'unsafe';
  if (/^\..+\.icloud$/i.test(name)) return 'cloud';
  const lower = name.toLowerCase();
  if (
    segments.some((s) => s.startsWith('.')) ||
    folders.some((f) => hiddenFolderNames.includes(f.toLowerCase())) ||
    hiddenNames.includes(lower) ||
    name.startsWith('~$') ||
    partialEndings.includes(extensionOf(name))
  ) {
    return 'hidden';
  }
  if (folders.some(isPackageFolder)) return 'packages';
  const ext = extensionOf(name);
  if (!(ext in importTreatments)) return { type: ext };
  if (safeFileName(name) === null) return 'unsafe';
  if (size === 0) return 'empty';
  return null;
}

/**
 * Filters new files into the list: `existing` is what is already listed, so repeats are dropped
 * and the 500 limit counts them. Answers the entries to add and what was left out.
 */
export function filterBatch(
  raws: readonly RawFile[],
  existing: readonly ImportEntry[] = [],
  skipped: Skipped = noSkips(),
): { entries: ImportEntry[]; skipped: Skipped } {
  const seen = new Set(existing.map((e) => `${e.path}\n${e.size}\n${e.mtime}`));
  const entries: ImportEntry[] = [];
  for (const raw of raws) {
    const path = raw.path.replace(/^\/+/, '');
    const segments = path.split('/');
    const name = segments[segments.length - 1] ?? '';
    const size = raw.file.size;
    if (name === '') continue;
    const why = leftOut(segments, size);
    if (why !== null) {
      if (typeof why === 'object') {
        const key = why.type || 'no extension';
        skipped.types[key] = (skipped.types[key] ?? 0) + 1;
      } else if (why !== 'types' && why !== 'big') {
        skipped[why] += 1;
      }
      continue;
    }
    if (size > importLimits.bytes) {
      skipped.big.push(name);
      continue;
    }
    const mtime = raw.file.lastModified;
    const key = `${path}\n${size}\n${mtime}`;
    if (seen.has(key)) {
      skipped.repeats += 1;
      continue;
    }
    if (existing.length + entries.length >= importLimits.list) {
      skipped.over += 1;
      continue;
    }
    seen.add(key);
    const ext = extensionOf(name);
    nextId += 1;
    entries.push({
      id: `n${nextId}`,
      path,
      name,
      ext,
      size,
      mtime,
      treatment: importTreatments[ext]!,
      safeName: safeFileName(name),
      safeFolders: safeFolderPath(segments.slice(0, -1)),
      file: raw.file,
    });
  }
  return { entries, skipped };
}

/** Files from a file input: the path inside a chosen folder, else the name. */
export function pickedFiles(list: ArrayLike<File>): RawFile[] {
  return Array.from(list, (file) => {
    const relative = (file as File & { webkitRelativePath?: string }).webkitRelativePath;
    return { path: relative || file.name, file };
  });
}
