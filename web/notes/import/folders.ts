// Folders inside an import group: rows gathered under where they come from or where they go, so a
// long list reads as a handful of folders rather than hundreds of lines.
import { importLimits } from './filter';
import type { Placement } from './place';

export interface FolderRow {
  entry: { path: string; name: string };
  place: Placement;
}

export interface ImportFolder<R extends FolderRow> {
  key: string;
  label: string;
  /** The unknown code a needs-a-unit folder looks like, offered as "Use CODE". */
  suggest: string | null;
  rows: R[];
}

const naturally = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

export function folderOf(row: FolderRow): { label: string; suggest: string | null } {
  const { place } = row;
  if (place.refused) return { label: 'Cannot be imported', suggest: null };
  if (place.state === 'ask') {
    const suggest = place.ask?.suggest ?? null;
    if (suggest) return { label: `Looks like ${suggest}`, suggest };
    const source = row.entry.path
      .split('/')
      .filter((s) => s !== '')
      .slice(0, -1);
    return { label: source.length ? source.join(' / ') : 'Files you chose', suggest: null };
  }
  const dir = (place.dir ?? '').split('/').filter((s) => s !== '');
  // A unit's rows are labelled below the unit's own folder, which the group header already names.
  return { label: (place.unit !== null ? dir.slice(1) : dir).join(' / '), suggest: null };
}

export function importFolders<R extends FolderRow>(rows: readonly R[]): ImportFolder<R>[] {
  const map = new Map<string, ImportFolder<R>>();
  for (const row of rows) {
    const { label, suggest } = folderOf(row);
    let folder = map.get(label);
    if (!folder) map.set(label, (folder = { key: label, label, suggest, rows: [] }));
    folder.rows.push(row);
  }
  return [...map.values()].sort((a, b) => naturally.compare(a.label, b.label));
}

/** What a closed folder shows of its files. */
export function closedFolderText(names: readonly string[]): string {
  if (names.length <= 3) return names.join(', ');
  return `${names.slice(0, 3).join(', ')} and ${names.length - 3} more`;
}

/** The rows a folder shows before "Show all". */
export function shownRows<R>(rows: readonly R[], all: boolean): readonly R[] {
  return all ? rows : rows.slice(0, importLimits.rowsPerFolder);
}

export const foldersOpenFor = (listed: number) => listed <= importLimits.openFoldersMax;
