// Every document's text for the assistant, the import and the workspace comes through here: by
// path (with a memory cache and a disk cache beside the file) or from bytes in hand.
import { baseName, classifyFile, type Classification } from '../classify';
import { vaultRoot } from '../location';
import { notesPlatform, type NotesFs } from '../platform';
import { cacheFilePath } from './cacheKey';
import { charCap, maxExtractBytes, memoryCacheSize } from './limits';
import { runExtraction } from './runner';
import { capText } from './text';
import { ExtractionError, type ExtractionResult } from './types';

export interface ExtractOptions {
  maxChars?: number;
  worker?: boolean;
  mimeType?: string;
  name?: string;
  /** The learning-platform file id of a download. */
  fileId?: string | number;
  cache?: boolean;
}

export const desktopOnlyText = 'File extraction is only available in the Lumora desktop app';
const imageNote = 'Images are sent to the model as pictures, not text.';
const unreadableNote = "Lumora can't read this file type.";
const MiB = 1_048_576;

function sizeCheck(size: number): void {
  if (size > maxExtractBytes) {
    throw new ExtractionError(
      `That file is ${Math.round(size / MiB)} MB; Lumora extracts files up to ${maxExtractBytes / MiB} MB`,
    );
  }
}

const extracted = (kind: Classification['kind']) => kind !== 'image' && kind !== 'unsupported';

function notExtracted(found: Classification, name: string): ExtractionResult {
  return {
    kind: found.kind,
    text: '',
    chars: 0,
    truncated: false,
    mimeType: found.mimeType,
    name,
    source: 'extracted',
    note: found.note ?? (found.kind === 'image' ? imageNote : unreadableNote),
  };
}

async function fromBytes(
  bytes: Uint8Array,
  name: string,
  maxChars: number,
  options: ExtractOptions,
): Promise<ExtractionResult> {
  const found = classifyFile({ bytes, name, mimeType: options.mimeType });
  if (!extracted(found.kind)) return notExtracted(found, name);
  return runExtraction(
    { bytes, kind: found.kind, mimeType: found.mimeType, name, maxChars },
    options.worker !== false,
  );
}

const memory = new Map<string, ExtractionResult>();

function remember(key: string, result: ExtractionResult): void {
  memory.delete(key);
  memory.set(key, result);
  while (memory.size > memoryCacheSize) memory.delete(memory.keys().next().value!);
}

/** Forgets the session's extractions (tests, and a new notes folder). */
export function clearExtractionCache(): void {
  memory.clear();
}

interface DiskEntry {
  v: 1;
  size: number;
  mtimeMs: number;
  mimeType: string;
  /** The cap the text was extracted under. */
  maxChars: number;
  result: ExtractionResult;
}

/**
 * A kept extraction serves a caller only when it holds at least what the caller asked for: a
 * whole text serves any cap, a cut one only caps no larger than its own. It is capped again on
 * the way out.
 */
function servedFrom(entry: DiskEntry, maxChars: number): ExtractionResult | null {
  const { result } = entry;
  if (result.truncated && !(typeof entry.maxChars === 'number' && entry.maxChars >= maxChars)) return null;
  const capped = capText(result.text, maxChars);
  return {
    ...result,
    text: capped.text,
    chars: capped.text.length,
    truncated: result.truncated || capped.truncated,
  };
}

async function readDisk(fs: NotesFs, file: string, size: number, mtimeMs: number): Promise<DiskEntry | null> {
  try {
    const entry = JSON.parse(await fs.readTextFile(file)) as DiskEntry;
    if (entry?.v !== 1 || entry.size !== size || entry.mtimeMs !== mtimeMs) return null;
    if (typeof entry.result?.text !== 'string' || typeof entry.result.kind !== 'string') return null;
    return entry;
  } catch {
    return null;
  }
}

async function writeDisk(fs: NotesFs, file: string, entry: DiskEntry): Promise<void> {
  try {
    await fs.mkdir(file.slice(0, file.lastIndexOf('/')), { recursive: true });
    // Written beside and renamed into place, so a reader never meets half a file.
    const part = `${file}.tmp`;
    await fs.writeTextFile(part, JSON.stringify(entry));
    await fs.rename(part, file);
  } catch {
    // The cache only saves time; the text is already in hand.
  }
}

async function insideNotesFolder(path: string): Promise<boolean> {
  try {
    const root = await vaultRoot();
    return root !== null && path.startsWith(root.replace(/\/+$/, '') + '/');
  } catch {
    return false;
  }
}

async function fromPath(path: string, maxChars: number, options: ExtractOptions): Promise<ExtractionResult> {
  let fs: NotesFs;
  try {
    fs = notesPlatform().fs;
  } catch {
    throw new ExtractionError(desktopOnlyText);
  }
  const name = options.name || baseName(path);
  let size: number;
  let mtimeMs: number;
  try {
    const info = await fs.stat(path);
    size = info.size;
    mtimeMs = info.mtime ? info.mtime.getTime() : 0;
  } catch {
    throw new ExtractionError(`Couldn't read ${name}`);
  }
  sizeCheck(size);
  const memoryKey = [path, size, mtimeMs, maxChars].join('\0');
  const held = memory.get(memoryKey);
  if (held) {
    remember(memoryKey, held);
    return { ...held, source: 'cache' };
  }
  const diskCache = options.cache !== false && (await insideNotesFolder(path));
  const file = cacheFilePath(path, options.fileId);
  if (diskCache) {
    const entry = await readDisk(fs, file, size, mtimeMs);
    const served = entry && servedFrom(entry, maxChars);
    if (served) {
      remember(memoryKey, served);
      return { ...served, source: 'cache' };
    }
  }
  let bytes: Uint8Array;
  try {
    bytes = await fs.readFile(path);
  } catch {
    throw new ExtractionError(`Couldn't read ${name}`);
  }
  const result = await fromBytes(bytes, name, maxChars, options);
  remember(memoryKey, result);
  // Decks keep their pictures in the result, which is too heavy to keep on disk.
  if (diskCache && extracted(result.kind) && result.kind !== 'pptx') {
    await writeDisk(fs, file, { v: 1, size, mtimeMs, mimeType: result.mimeType, maxChars, result });
  }
  return result;
}

// Checked by shape: bytes made in another realm (a frame, a test's window) fail `instanceof`.
const isBytes = (v: unknown): v is Uint8Array =>
  ArrayBuffer.isView(v) && Object.prototype.toString.call(v) === '[object Uint8Array]';
const isArrayBuffer = (v: unknown): v is ArrayBuffer =>
  Object.prototype.toString.call(v) === '[object ArrayBuffer]';

export type ExtractSource = string | Uint8Array | ArrayBuffer | Blob;

/** A file's text: an absolute path, or bytes in hand. A text second argument is the MIME type. */
export async function extractText(
  file: ExtractSource,
  options: ExtractOptions | string = {},
): Promise<ExtractionResult> {
  const opts: ExtractOptions = typeof options === 'string' ? { mimeType: options } : options;
  const maxChars = charCap(opts.maxChars);
  if (typeof file === 'string') return fromPath(file, maxChars, opts);
  const blob = !isBytes(file) && !isArrayBuffer(file) ? (file as Blob) : null;
  const size = blob ? blob.size : (file as Uint8Array | ArrayBuffer).byteLength;
  sizeCheck(size);
  const bytes = isBytes(file)
    ? file
    : new Uint8Array(isArrayBuffer(file) ? file : await (file as Blob).arrayBuffer());
  const blobName = blob && 'name' in blob ? String(blob.name) : '';
  const mimeType = opts.mimeType ?? (blob?.type || undefined);
  return fromBytes(bytes, opts.name || blobName, maxChars, { ...opts, mimeType });
}

export const extractFileText = extractText;
