// Quick notes: short notes kept in the window's storage so nothing is lost without a notes folder,
// and filed on every save as a Markdown note in the unit's "Notes" folder.
import { createStore } from '../../lib/store';
import { readLocal, writeLocal } from '../../lib/storage';
import { deleteNote, noteExists, notesIndex, notesPlatform, VaultError, writeNoteAtomic } from '../../notes';
import { ensureUnitLayout } from '../../notes/workspaces';

export interface LooseNote {
  id: string;
  unit: string | null;
  title: string;
  text: string;
  createdAt: number;
  updatedAt: number;
  path: string | null;
}

export type LooseNotesStore = Record<string, LooseNote>;

export const looseNotesKey = 'lumora-loose-notes';
const untitled = 'Untitled note';
const unitFolderPattern = /^(?:[A-Za-z]{4}\d{4}|\d{5})\//;

export function readLooseNotes(): LooseNotesStore {
  let data: unknown;
  try {
    data = JSON.parse(readLocal(looseNotesKey) ?? '{}');
  } catch {
    return {};
  }
  if (!data || typeof data !== 'object' || Array.isArray(data)) return {};
  const now = Date.now();
  const out: LooseNotesStore = {};
  for (const [key, value] of Object.entries(data as Record<string, unknown>)) {
    if (!value || typeof value !== 'object') continue;
    const n = value as Record<string, unknown>;
    if (typeof n.id !== 'string' || typeof n.title !== 'string' || typeof n.text !== 'string') continue;
    out[key] = {
      id: n.id,
      unit: typeof n.unit === 'string' ? n.unit : null,
      title: n.title,
      text: n.text,
      createdAt: typeof n.createdAt === 'number' ? n.createdAt : now,
      updatedAt: typeof n.updatedAt === 'number' ? n.updatedAt : now,
      path: typeof n.path === 'string' ? n.path : null,
    };
  }
  return out;
}

export const looseNotesStore = createStore<LooseNotesStore>(readLooseNotes);

function keep(store: LooseNotesStore): void {
  looseNotesStore.set(store);
  writeLocal(looseNotesKey, JSON.stringify(store));
}

/** The lower-cased paths of the notes that are filed. */
export function looseNotePaths(store: LooseNotesStore = looseNotesStore.get()): Set<string> {
  return new Set(
    Object.values(store)
      .map((n) => n.path?.toLowerCase())
      .filter((p): p is string => !!p),
  );
}

export function newLooseNote(unit: string | null, time = Date.now()): LooseNote {
  const random = Array.from(crypto.getRandomValues(new Uint8Array(6)), (b) => (b % 36).toString(36)).join('');
  return {
    id: `n:${time.toString(36)}${random}`,
    unit,
    title: '',
    text: '',
    createdAt: time,
    updatedAt: time,
    path: null,
  };
}

/** The first line as the title and the rest as the text; a long first line stays whole in the text. */
export function splitTitle(text: string): { title: string; text: string } {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  while (lines.length && lines[0].trim() === '') lines.shift();
  if (lines.length === 0) return { title: '', text: '' };
  const first = lines[0].trim();
  const rest = lines.slice(1).join('\n').replace(/^\n+/, '').replace(/\s+$/, '');
  if (first.length <= 120) return { title: first, text: rest };
  const cut = first.slice(0, 120);
  const space = cut.search(/\s\S*$/);
  const title = (space > 0 ? cut.slice(0, space) : cut).trim();
  return { title, text: rest ? `${first}\n\n${rest}` : first };
}

export function looseNoteSlug(title: string, time = Date.now()): string {
  const slug = title
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/['\u2018\u2019]/g, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 60)
    .replace(/-+$/, '');
  return slug || `note-${new Date(time).toISOString().slice(0, 10)}`;
}

function notesPathOf(unit: string | null, slug: string): string {
  return unit ? `${unit}/Notes/${slug}.md` : `Notes/${slug}.md`;
}

function isDesktopApp(): boolean {
  try {
    notesPlatform();
    return true;
  } catch {
    return false;
  }
}

const titleOf = (note: LooseNote) => note.title.trim() || untitled;

/** The slug, else slug-2 … slug-999, else slug-<base-36 time>: one no other note of the unit uses. */
export function uniqueSlug(
  store: LooseNotesStore,
  unit: string | null,
  title: string,
  id: string,
  time = Date.now(),
): string {
  const slug = looseNoteSlug(title, time);
  const taken = new Set(
    Object.values(store)
      .filter((n) => n.id !== id && n.unit === unit)
      .map((n) => (n.path ?? notesPathOf(unit, looseNoteSlug(titleOf(n), n.createdAt))).toLowerCase()),
  );
  const free = (s: string) => !taken.has(notesPathOf(unit, s).toLowerCase());
  if (free(slug)) return slug;
  for (let n = 2; n <= 999; n++) if (free(`${slug}-${n}`)) return `${slug}-${n}`;
  return `${slug}-${time.toString(36)}`;
}

/** A path in the notes folder that no other file holds; the note's own current path counts as free. */
export async function freeNotePath(
  unit: string | null,
  slug: string,
  current: string | null,
  time = Date.now(),
): Promise<string> {
  let indexed = new Set<string>();
  try {
    indexed = new Set([...(await notesIndex()).notes.keys()].map((p) => p.toLowerCase()));
  } catch {
    // without an index, only the files on disk count
  }
  const free = async (path: string) => {
    if (current && path.toLowerCase() === current.toLowerCase()) return true;
    return !indexed.has(path.toLowerCase()) && !(await noteExists(path));
  };
  const first = notesPathOf(unit, slug);
  if (await free(first)) return first;
  for (let n = 2; n <= 999; n++) {
    const path = notesPathOf(unit, `${slug}-${n}`);
    if (await free(path)) return path;
  }
  return notesPathOf(unit, `${slug}-${time.toString(36)}`);
}

export function looseNoteMarkdown(note: LooseNote): string {
  const tags = ['note', 'tavelo', ...(note.unit ? [note.unit.toLowerCase()] : [])];
  const lines = ['---', `tags: [${tags.join(', ')}]`, `created: ${new Date(note.createdAt).toISOString()}`];
  if (note.unit) lines.push(`unit: ${note.unit}`);
  lines.push('---', '', `# ${titleOf(note)}`, '', note.text.trim(), '');
  return lines.join('\n');
}

export function wordCountText(text: string): string {
  const n = text.split(/\s+/).filter(Boolean).length;
  return n === 0 ? 'Empty' : n === 1 ? '1 word' : `${n} words`;
}

export function looseNotesOf(store: LooseNotesStore, unit: string | null): LooseNote[] {
  return Object.values(store)
    .filter((n) => unit === null || n.unit === unit)
    .sort((a, b) => b.updatedAt - a.updatedAt);
}

export function matchesNote(note: LooseNote, query: string): boolean {
  const q = query.trim().toLowerCase();
  return q === '' || note.title.toLowerCase().includes(q) || note.text.toLowerCase().includes(q);
}

export function isBlankNote(note: LooseNote): boolean {
  return note.title.trim() === '' && note.text.trim() === '';
}

/**
 * Saves a note to the store and files it. A renamed note's new file is written before its old one
 * is removed, so a failed write leaves the filed copy where it was.
 */
export async function saveLooseNote(
  note: LooseNote,
  report: (message: string) => void,
  now = Date.now(),
): Promise<LooseNote> {
  const store = looseNotesStore.get();
  const slug = uniqueSlug(store, note.unit, titleOf(note), note.id, now);
  let path = note.path;
  if (isDesktopApp()) {
    try {
      const target = await freeNotePath(note.unit, slug, note.path, now);
      if (unitFolderPattern.test(target)) {
        try {
          await ensureUnitLayout(target.split('/')[0]);
        } catch {
          // the note still goes into its Notes folder
        }
      }
      path = (await writeNoteAtomic(target, looseNoteMarkdown(note))).path;
      if (note.path && note.path.toLowerCase() !== path.toLowerCase()) {
        try {
          await deleteNote(note.path);
        } catch {
          // the old copy stays beside the new one
        }
      }
    } catch (e) {
      report(
        e instanceof VaultError ? e.message : 'That note was kept here but not written to your notes folder',
      );
    }
  }
  const saved = { ...note, path, updatedAt: now };
  keep({ ...looseNotesStore.get(), [note.id]: saved });
  return saved;
}

export async function removeLooseNote(note: LooseNote): Promise<void> {
  if (note.path && isDesktopApp()) {
    try {
      await deleteNote(note.path);
    } catch {
      // the file may already be gone
    }
  }
  const rest = { ...looseNotesStore.get() };
  delete rest[note.id];
  keep(rest);
}

/** Files a line as a quick note of the unit, or of the inbox without one; with the failure sentence. */
export async function captureLine(
  line: string,
  unit: string | null,
): Promise<{ note: LooseNote; failure: string | null }> {
  const { title, text } = splitTitle(line);
  let failure: string | null = null;
  const note = await saveLooseNote({ ...newLooseNote(unit), title, text }, (message) => (failure = message));
  return { note, failure };
}
