// What lies in a unit's folder of the notes folder, and which downloaded platform file is the deck
// of a week's lecture or tutorial.
import { notesIndex } from '../notes';
import { isEmptySessionBody, libraryNote } from '../notes/library/model';
import { splitFrontmatter } from '../notes/frontmatter';
import { isNotReadyError } from '../notes/workspaces/ready';
import { listUnitOriginals } from '../notes/workspaces/units';
import type { MaterialsIndex } from '../study/materials/materials';
import { weekOfFileName } from './deck';

export type UnitFolderGroup = 'week' | 'revision' | 'imported' | 'other';

export interface UnitFolderNote {
  path: string;
  title: string;
  /** Milliseconds since the epoch, or null. */
  mtime: number | null;
  empty: boolean;
  group: UnitFolderGroup;
  week: number | null;
  stream: 'lecture' | 'tutorial' | null;
  kind: string;
}

export interface UnitFolderFile {
  path: string;
  mtime: number | null;
  week: number | null;
  stream: 'lecture' | 'tutorial' | null;
}

export interface UnitFolderOverview {
  unit: string;
  notes: UnitFolderNote[];
  files: UnitFolderFile[];
}

const weekFolder = /(?:^|\/)week[ _-]*0*(\d{1,2})(?:\/|$)/i;
const folderWeek = (path: string) => {
  const n = Number(weekFolder.exec(path)?.[1] ?? NaN);
  return n >= 1 && n <= 13 ? n : null;
};
const folderStream = (path: string) => {
  const second = path.split('/')[1]?.toLowerCase();
  return second === 'tutorials' ? 'tutorial' : second === 'lectures' ? 'lecture' : null;
};

/** The unit folder's notes by group (week, revision, imported, other) and its other files. */
export function unitFolderNotes(
  unit: string,
  notes: readonly { path: string; title: string; mtime: number | null; text: string }[],
  files: readonly { path: string; mtime: number | null }[],
): UnitFolderOverview {
  const code = unit.toUpperCase();
  const out: UnitFolderNote[] = [];
  for (const n of notes) {
    const seen = libraryNote({
      path: n.path,
      title: n.title,
      mtime: (n.mtime ?? 0) / 1000,
      tags: [],
      text: n.text,
    });
    const body = splitFrontmatter(n.text).body;
    const group: UnitFolderGroup =
      seen?.part === 'revision'
        ? 'revision'
        : seen?.part === 'imported'
          ? 'imported'
          : folderWeek(n.path) !== null && folderStream(n.path)
            ? 'week'
            : 'other';
    // A study set's week is in its file name, as the deck reads it.
    const week =
      seen?.week ??
      (group === 'revision' ? weekOfFileName(n.path.slice(n.path.lastIndexOf('/') + 1)) : folderWeek(n.path));
    out.push({
      path: n.path,
      title: n.title,
      mtime: n.mtime,
      empty: isEmptySessionBody(body),
      group,
      week,
      stream: seen?.stream ?? folderStream(n.path),
      kind: seen?.kind ?? 'Note',
    });
  }
  return {
    unit: code,
    notes: out,
    files: files.map((f) => ({
      path: f.path,
      mtime: f.mtime,
      week: folderWeek(f.path),
      stream: folderStream(f.path),
    })),
  };
}

/** The unit folder's overview, or null while there is no notes folder to read. */
export async function unitFolderOverview(unit: string): Promise<UnitFolderOverview | null> {
  const code = unit.toUpperCase();
  try {
    const [index, originals] = await Promise.all([notesIndex(), listUnitOriginals(code)]);
    const prefix = `${code.toLowerCase()}/`;
    const notes = [...index.notes.values()]
      .filter((n) => n.path.toLowerCase().startsWith(prefix))
      .map((n) => ({ path: n.path, title: n.title, mtime: n.mtime ? n.mtime * 1000 : null, text: n.text }));
    return unitFolderNotes(
      code,
      notes,
      originals.map((f) => ({ path: f.path, mtime: f.mtime })),
    );
  } catch (e) {
    if (isNotReadyError(e)) return null;
    throw e;
  }
}

export interface SessionDeck {
  name: string;
  path: string;
}

export interface DeckItem {
  type: string;
  title: string;
  contentId: string | null;
  fileIds: readonly string[];
}

/**
 * The downloaded file that is the deck of a week's lecture or tutorial: 2 points for lying in the
 * stream's folder, 1 for an item whose role is the stream's (slides or questions); the first best
 * wins. `roleOf` is the sessions area's reading of an item's title.
 */
export function sessionFileTarget(
  items: readonly DeckItem[],
  index: MaterialsIndex,
  unit: string,
  stream: 'lecture' | 'tutorial',
  roleOf: (title: string) => string,
): SessionDeck | null {
  const folder = stream === 'tutorial' ? 'Tutorials' : 'Lectures';
  const role = stream === 'tutorial' ? 'questions' : 'slides';
  const code = unit.toUpperCase();
  let best: (SessionDeck & { score: number }) | null = null;
  for (const item of items) {
    const ids = item.type === 'File' ? (item.contentId ? [item.contentId] : []) : item.fileIds;
    for (const id of ids) {
      const entry = index.files[`${code}:${id}`];
      if (!entry || entry.path.startsWith('/')) continue;
      const score = (entry.path.split('/').includes(folder) ? 2 : 0) + (roleOf(item.title) === role ? 1 : 0);
      if (!best || score > best.score) best = { name: entry.name, path: entry.path, score };
    }
  }
  return best ? { name: best.name, path: best.path } : null;
}
