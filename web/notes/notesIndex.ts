import { noteMissingText, VaultError } from './errors';
import {
  frontmatterTags,
  hashtags,
  noteTitle,
  splitFrontmatter,
  uniqueInOrder,
  wikiLinks,
} from './frontmatter';
import { alwaysIndexed, includeWarning, insideFolder, parseInclude } from './include';
import { buildLinkGraph } from './links';
import { requireVaultRoot, storedInclude, vaultRoot } from './location';
import { joinPath, skippedFolders } from './paths';
import { stopWatchingNotesFolder, watchNotesFolder } from './folderWatch';
import { notesPlatform, type NotesFs } from './platform';
import { searchIndex, type SearchHit } from './search';
import { notesGeneration } from './stale';

export interface Note {
  path: string;
  title: string;
  /** Seconds since the epoch; 0 when the file system gives none. */
  mtime: number;
  tags: string[];
  text: string;
  rawLinks: string[];
  links: Map<string, string | null>;
}

export interface NotesIndex {
  root: string;
  name: string;
  notes: Map<string, Note>;
  backlinks: Map<string, Map<string, string>>;
  includeWarning?: string;
}

const maxNoteBytes = 1_048_576;
const readsInFlight = 16;
const cacheMs = 15_000;

interface Walk {
  candidates: string[];
  folders: Set<string>;
  unitFolders: Set<string>;
}

async function walk(fs: NotesFs, root: string): Promise<Walk> {
  const found: Walk = { candidates: [], folders: new Set(), unitFolders: new Set() };
  // Sibling folders are listed at once, each one call to the shell; the notes still come out in
  // the order a one-by-one walk gives (a folder's own notes, then each subfolder's in turn), which
  // link resolution counts on.
  const visit = async (abs: string, rel: string): Promise<string[]> => {
    let entries;
    try {
      entries = await fs.readDir(abs);
    } catch {
      return [];
    }
    const here: string[] = [];
    const subfolders: string[] = [];
    for (const entry of entries) {
      const childRel = rel ? `${rel}/${entry.name}` : entry.name;
      if (entry.isDirectory) {
        // A linked folder is never entered, so a link back up the tree cannot loop the walk.
        if (entry.isSymlink || entry.name.startsWith('.') || skippedFolders.has(entry.name)) continue;
        subfolders.push(entry.name);
      } else if (entry.isFile || entry.isSymlink) {
        if (rel !== '' && !rel.includes('/') && entry.name.toLowerCase() === '_unit.md') {
          found.unitFolders.add(rel.toLowerCase());
        }
        if (entry.name.endsWith('.md') && !entry.name.startsWith('.')) here.push(childRel);
      }
    }
    const below = await Promise.all(
      subfolders.map((name) => {
        const childRel = rel ? `${rel}/${name}` : name;
        found.folders.add(childRel.toLowerCase());
        return visit(joinPath(abs, name), childRel);
      }),
    );
    return here.concat(...below);
  };
  found.candidates = await visit(root, '');
  return found;
}

// What each note was read at, so a rebuild can keep notes whose size and time have not changed.
const stamps = new WeakMap<Note, { size: number; mtime: number }>();
const batchSize = 200;

function parseNote(path: string, text: string, mtimeMs: number | null, size: number): Note {
  const { frontmatter, body } = splitFrontmatter(text);
  const note: Note = {
    path,
    title: noteTitle(frontmatter, body, path),
    mtime: mtimeMs !== null && Number.isFinite(mtimeMs) ? mtimeMs / 1000 : 0,
    tags: uniqueInOrder([...frontmatterTags(frontmatter), ...hashtags(body)]),
    text,
    rawLinks: wikiLinks(text),
    links: new Map(),
  };
  if (mtimeMs !== null) stamps.set(note, { size, mtime: mtimeMs });
  return note;
}

/** A kept note as a new object, so the earlier index's links are never rewritten. */
function kept(note: Note): Note {
  const copy = { ...note, links: new Map<string, string | null>() };
  const stamp = stamps.get(note);
  if (stamp) stamps.set(copy, stamp);
  return copy;
}

const same = (prior: Note | undefined, size: number, mtimeMs: number | null) => {
  const stamp = prior && stamps.get(prior);
  return !!stamp && mtimeMs !== null && stamp.size === size && stamp.mtime === mtimeMs;
};

async function readNoteFile(fs: NotesFs, root: string, path: string, prior?: Note): Promise<Note | null> {
  const abs = joinPath(root, path);
  try {
    const info = await fs.stat(abs);
    if (info.isDirectory || info.size > maxNoteBytes) return null;
    const mtimeMs = info.mtime ? info.mtime.getTime() : null;
    if (prior && same(prior, info.size, mtimeMs)) return prior;
    return parseNote(path, await fs.readTextFile(abs), mtimeMs, info.size);
  } catch {
    return null;
  }
}

/** Reads the notes through the platform's batch read; notes already held are not read again, and
 * come back as they were held. */
async function readNoteBatches(
  fs: NotesFs & Required<Pick<NotesFs, 'readTextFiles'>>,
  root: string,
  paths: readonly string[],
  previous: Map<string, Note> | null,
): Promise<(Note | null)[]> {
  const batches: string[][] = [];
  for (let i = 0; i < paths.length; i += batchSize) batches.push(paths.slice(i, i + batchSize));
  const results = await Promise.all(
    batches.map(async (batch) => {
      const known: Record<string, { size: number; mtime: number }> = {};
      for (const path of batch) {
        const prior = previous?.get(path);
        const stamp = prior && stamps.get(prior);
        if (stamp) known[joinPath(root, path)] = stamp;
      }
      let answers;
      try {
        answers = await fs.readTextFiles(
          batch.map((p) => joinPath(root, p)),
          { maxBytes: maxNoteBytes, known },
        );
      } catch {
        // A file service without the batch read still answers one file at a time.
        return Promise.all(batch.map((path) => readNoteFile(fs, root, path, previous?.get(path))));
      }
      return batch.map((path, i): Note | null => {
        const a = answers[i];
        if (!a || a.error !== undefined || a.isDirectory) return null;
        const mtimeMs = a.mtime ? a.mtime.getTime() : null;
        const prior = previous?.get(path);
        if (a.same && prior) return prior;
        if (a.text === undefined) return null;
        return parseNote(path, a.text, mtimeMs, a.size ?? 0);
      });
    }),
  );
  return results.flat();
}

/** Reads the whole notes folder into an index (one build, no cache). */
export async function buildNotesIndex(
  fs: NotesFs,
  root: string,
  include: string,
  previous: NotesIndex | null = null,
): Promise<NotesIndex> {
  const { candidates, folders, unitFolders } = await walk(fs, root);
  const entries = parseInclude(include);
  let keptPaths = candidates;
  let warning: string | undefined;
  if (entries) {
    const matched = new Set<string>();
    keptPaths = candidates.filter((path) => {
      const lower = path.toLowerCase();
      let inside = false;
      for (const e of entries) {
        if (insideFolder(lower, e.prefix)) {
          matched.add(e.prefix);
          inside = true;
        }
      }
      return inside || alwaysIndexed(lower, unitFolders);
    });
    const unmatched = entries
      .filter((e) => !matched.has(e.prefix) && !folders.has(e.prefix))
      .map((e) => e.raw);
    warning = includeWarning(unmatched, entries.length);
  }

  const held = previous && previous.root === root ? previous.notes : null;
  let read: (Note | null)[];
  if (fs.readTextFiles) {
    read = await readNoteBatches(fs as Parameters<typeof readNoteBatches>[0], root, keptPaths, held);
  } else {
    read = new Array(keptPaths.length).fill(null);
    let next = 0;
    const worker = async () => {
      while (next < keptPaths.length) {
        const i = next++;
        read[i] = await readNoteFile(fs, root, keptPaths[i], held?.get(keptPaths[i]));
      }
    };
    await Promise.all(Array.from({ length: Math.min(readsInFlight, keptPaths.length) }, worker));
  }

  // Nothing changed since the last index (a folder was made, say): it stands as it was, links and
  // all, and whatever was worked out from it still holds.
  const found = read.filter((note): note is Note => note !== null);
  const unchanged =
    previous !== null &&
    held !== null &&
    found.length === held.size &&
    found.every((note) => held.get(note.path) === note);
  if (unchanged && previous.includeWarning === warning) return previous;

  const notes = new Map<string, Note>();
  for (const note of found) notes.set(note.path, held?.get(note.path) === note ? kept(note) : note);
  const graph = buildLinkGraph([...notes.values()]);
  for (const note of notes.values()) note.links = graph.links.get(note.path) ?? new Map();

  const index: NotesIndex = {
    root,
    name: root.replace(/\/+$/, '').split('/').pop() ?? '',
    notes,
    backlinks: graph.backlinks,
  };
  if (warning !== undefined) index.includeWarning = warning;
  return index;
}

interface Build {
  key: string;
  generation: number;
  at: number;
  promise: Promise<NotesIndex>;
}

let cached: { key: string; generation: number; at: number; index: NotesIndex } | null = null;
// The last index built, even one a write made stale before it finished: its notes' sizes and
// times still tell which of them need no new read.
let lender: { key: string; index: NotesIndex } | null = null;
let inFlight: Build | null = null;

/** Forgets the cache and any build in flight (a new platform was connected). */
export function resetNotesIndex(): void {
  stopWatchingNotesFolder();
  cached = null;
  lender = null;
  inFlight = null;
}

/** The notes index, from the 15-second cache or one shared build. */
export async function notesIndex(options: { force?: boolean } = {}): Promise<NotesIndex> {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  watchNotesFolder(fs, root);
  const include = await storedInclude();
  const key = `${root}\n${include}`;
  const generation = notesGeneration();
  if (!options.force) {
    if (
      cached &&
      cached.key === key &&
      cached.generation === generation &&
      Date.now() - cached.at < cacheMs
    ) {
      return cached.index;
    }
    // A build that started before the latest write may have missed it, so it is not joined.
    if (inFlight && inFlight.key === key && inFlight.generation === generation) return inFlight.promise;
  }
  const at = Date.now();
  // The last index of this folder lends the notes that have not changed since it was read; a
  // forced build reads everything.
  const promise = buildNotesIndex(
    fs,
    root,
    include,
    !options.force && lender?.key === key ? lender.index : null,
  );
  const build: Build = { key, generation, at, promise };
  inFlight = build;
  try {
    const index = await promise;
    if (notesGeneration() === generation) cached = { key, generation, at, index };
    lender = { key, index };
    return index;
  } finally {
    if (inFlight === build) inFlight = null;
  }
}

export interface NoteBacklink {
  path: string;
  title: string;
  context: string;
}

export interface ReadNote {
  path: string;
  title: string;
  tags: string[];
  mtime: number;
  content: string;
  links: Map<string, string | null>;
  backlinks: NoteBacklink[];
}

export async function readNote(path: string): Promise<ReadNote> {
  const index = await notesIndex();
  const key = String(path ?? '')
    .trim()
    .replace(/^\/+/, '');
  const note = index.notes.get(key);
  if (!note) throw new VaultError(noteMissingText);
  const sources = [...(index.backlinks.get(note.path) ?? new Map<string, string>())];
  const backlinks = sources
    .map(([source, context]) => ({ note: index.notes.get(source)!, context }))
    .sort((a, b) => b.note.mtime - a.note.mtime)
    .map(({ note: s, context }) => ({ path: s.path, title: s.title, context }));
  return {
    path: note.path,
    title: note.title,
    tags: note.tags,
    mtime: note.mtime,
    content: note.text,
    links: note.links,
    backlinks,
  };
}

export interface NoteListing {
  path: string;
  title: string;
  mtime: number;
  tags: string[];
}

export async function listNotes(): Promise<{ name: string; notes: NoteListing[] }> {
  const index = await notesIndex();
  const notes = [...index.notes.values()].map(({ path, title, mtime, tags }) => ({
    path,
    title,
    mtime,
    tags,
  }));
  const lower = (s: string) => s.toLowerCase();
  notes.sort((a, b) => (lower(a.path) < lower(b.path) ? -1 : lower(a.path) > lower(b.path) ? 1 : 0));
  return { name: index.name, notes };
}

export async function searchNotes(query: string, limit = 25): Promise<SearchHit[]> {
  const index = await notesIndex();
  return searchIndex(index.notes.values(), String(query ?? ''), limit);
}

/** The folder's name and note count, or null when there is no notes folder. */
export async function notesSummary(): Promise<{ name: string; notes: number; warning?: string } | null> {
  notesPlatform();
  if ((await vaultRoot()) === null) return null;
  const index = await notesIndex();
  const summary: { name: string; notes: number; warning?: string } = {
    name: index.name,
    notes: index.notes.size,
  };
  if (index.includeWarning !== undefined) summary.warning = index.includeWarning;
  return summary;
}
