import { inboxPath } from './inbox';
import { normalisePath } from './paths';

// "Folders to index": which folders of the notes folder the index reads.

export interface IncludeEntry {
  /** The entry as the student wrote it, for messages. */
  raw: string;
  /** Lower-cased folder path relative to the notes folder. */
  prefix: string;
}

/** The include entries, or null when the filter is off (nothing set, or an entry meaning everything). */
export function parseInclude(value: string | null | undefined): IncludeEntry[] | null {
  if (!value) return null;
  const entries: IncludeEntry[] = [];
  const seen = new Set<string>();
  for (const piece of value.split(',')) {
    const raw = piece.trim();
    if (raw === '') continue;
    const segments = raw.split('/').filter((s) => s !== '' && s !== '.');
    while (segments.length > 0 && /^\*\*?$/.test(segments[segments.length - 1])) segments.pop();
    const prefix = normalisePath(segments.join('/')).toLowerCase();
    if (prefix === '.' || prefix === '') return null;
    if (seen.has(prefix)) continue;
    seen.add(prefix);
    entries.push({ raw, prefix });
  }
  return entries.length > 0 ? entries : null;
}

export function insideFolder(lowerPath: string, prefix: string): boolean {
  return lowerPath === prefix || lowerPath.startsWith(prefix + '/');
}

const alwaysIndexedFolders = new Set(['_lumora', 'chats', 'memory', 'vessa']);

/** The app's own notes and unit folders are indexed whatever the include setting says. */
export function alwaysIndexed(lowerPath: string, unitFolders: ReadonlySet<string>): boolean {
  if (lowerPath === inboxPath.toLowerCase()) return true;
  const slash = lowerPath.indexOf('/');
  if (slash < 0) return false;
  const top = lowerPath.slice(0, slash);
  return alwaysIndexedFolders.has(top) || unitFolders.has(top);
}

/** The warning for include entries that name no folder, or undefined when every entry matched. */
export function includeWarning(unmatched: readonly string[], entryCount: number): string | undefined {
  if (unmatched.length === 0) return undefined;
  const one = unmatched.length === 1;
  const list = unmatched.map((raw) => `"${raw}"`).join(', ');
  const outcome =
    unmatched.length >= entryCount
      ? 'none of your own notes are indexed. Fix or clear that setting.'
      : `${one ? 'it was' : 'they were'} skipped.`;
  return `Folders to index: ${list} ${one ? 'is not a folder' : 'are not folders'} in your notes folder, so ${outcome}`;
}
