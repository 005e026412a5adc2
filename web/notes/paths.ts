import { notImportableText, notMarkdownText, outsideFolderText, VaultError } from './errors';

/** The only endings the binary operations and moves accept. */
export const importExtensions = [
  '.md',
  '.txt',
  '.docx',
  '.pdf',
  '.pptx',
  '.key',
  '.pages',
  '.xlsx',
  '.numbers',
  '.rtf',
  '.csv',
  '.png',
  '.jpg',
  '.jpeg',
  '.heic',
  '.gif',
] as const;

/** Folders the index never enters, beside hidden ones. */
export const skippedFolders: ReadonlySet<string> = new Set([
  'node_modules',
  '_builds',
  'dist',
  'build',
  '__pycache__',
  'venv',
]);

/** Joins two paths; an absolute second part stands on its own. */
export function joinPath(a: string, b: string): string {
  if (b.startsWith('/')) return b;
  if (a === '') return b;
  return a.replace(/\/+$/, '') + '/' + b;
}

export function normalisePath(path: string): string {
  if (path === '') return '.';
  // POSIX gives exactly two leading slashes a meaning of their own, so they are kept.
  const lead = /^\/\/(?!\/)/.test(path) ? '//' : path.startsWith('/') ? '/' : '';
  const kept: string[] = [];
  for (const segment of path.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (kept.length > 0 && kept[kept.length - 1] !== '..') kept.pop();
      else if (!lead) kept.push('..');
      continue;
    }
    kept.push(segment);
  }
  const result = lead + kept.join('/');
  return result === '' ? '.' : result;
}

/** The folder part of a path ("" for a bare name). */
export function dirname(path: string): string {
  const slash = path.lastIndexOf('/');
  if (slash < 0) return '';
  return slash === 0 ? '/' : path.slice(0, slash);
}

export function basename(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** The ending from the last "." of the last segment on, in lower case; "" when there is none. */
export function extensionOf(path: string): string {
  const name = basename(path);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot).toLowerCase();
}

export type PathKind = 'markdown' | 'import' | 'folder';

/**
 * Checks a path relative to the notes folder and answers it normalised. Every read and write by
 * relative path goes through here, so nothing reaches outside the folder.
 */
export function checkNotePath(path: string, kind: PathKind): string {
  const rel = normalisePath(path);
  if (rel.startsWith('/') || rel === '.' || rel.split('/').includes('..')) {
    throw new VaultError(outsideFolderText);
  }
  const lower = rel.toLowerCase();
  if (kind === 'folder') return rel;
  if (kind === 'markdown') {
    if (!lower.endsWith('.md')) throw new VaultError(notMarkdownText);
  } else if (!importExtensions.some((ending) => lower.endsWith(ending))) {
    throw new VaultError(notImportableText);
  }
  return rel;
}

/** The path with " <n>" put before the extension of its last segment. */
export function numberedPath(path: string, n: number): string {
  const nameStart = path.lastIndexOf('/') + 1;
  const dot = path.slice(nameStart).lastIndexOf('.');
  if (dot < 0) return `${path} ${n}`;
  const stemEnd = nameStart + dot;
  return `${path.slice(0, stemEnd)} ${n}${path.slice(stemEnd)}`;
}
