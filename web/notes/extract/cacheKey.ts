// Where an extraction is kept on disk: a folder "_extracted" beside the file, one JSON per file.
import { baseName } from '../classify';

/** 32-bit FNV-1a over each UTF-16 unit, low byte then high byte, as eight hex digits. */
export function fnv1a(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    hash = Math.imul(hash ^ (unit & 0xff), 16777619) >>> 0;
    hash = Math.imul(hash ^ (unit >> 8), 16777619) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

export function safeKey(key: string): string {
  const safe = key
    .replace(/[/\\]+/g, '-')
    .replace(/[^A-Za-z0-9._-]/g, '-')
    .replace(/^[.-]+/, '')
    .slice(0, 80);
  return safe || 'file';
}

/**
 * The learning-platform file id for a download named by it; otherwise the path's hash and the
 * name's stem. A bare digit prefix is not enough: "2024-notes.pdf" and "2024-slides.pdf" would
 * share one cache file.
 */
export function cacheKey(path: string, fileId?: string | number | null): string {
  const id = fileId === undefined || fileId === null ? '' : String(fileId).trim();
  if (id) return safeKey(id);
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return safeKey(`${fnv1a(path)}-${stem}`);
}

/** The cache file of an absolute path: beside it, or beside its "files" folder. */
export function cacheFilePath(path: string, fileId?: string | number | null): string {
  const slash = path.lastIndexOf('/');
  let folder = slash > 0 ? path.slice(0, slash) : '';
  if (baseName(folder) === 'files') folder = folder.slice(0, folder.lastIndexOf('/'));
  return `${folder}/_extracted/${cacheKey(path, fileId)}.json`;
}
