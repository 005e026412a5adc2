// New notes, renames and deletions from Brain.
import { VaultError } from '../errors';
import { requireVaultRoot } from '../location';
import { basename, checkNotePath, dirname, joinPath } from '../paths';
import { notesPlatform } from '../platform';
import { invalidateNotesIndex } from '../stale';
import { readVaultText } from '../vaultFiles';
import { deleteNote, noteExists, writeNote } from '../writes';
import { ensureUnitLayout } from '../workspaces';
import { retitledText } from './retitle';
import { noteNameProblem, tidyNoteName } from './rules';

export const nameTakenText = 'A note with that name is already in this folder.';
const goneText = "That note isn't in your notes folder any more";

function checkName(raw: string): string {
  const problem = noteNameProblem(raw);
  if (problem) throw new VaultError(problem);
  return tidyNoteName(raw);
}

/** Where a new note goes: the top of the folder, or the unit's Notes folder. */
export function newNotePath(name: string, unit: string | null): string {
  const tidy = checkName(name);
  return unit ? `${unit}/Notes/${tidy}.md` : `${tidy}.md`;
}

export async function createNote(
  name: string,
  unit: string | null,
  quickNoteText: (title: string, unit: string) => string,
): Promise<string> {
  const path = newNotePath(name, unit);
  if (await noteExists(path)) throw new VaultError(nameTakenText);
  const title = tidyNoteName(name);
  if (unit) {
    await ensureUnitLayout(unit);
    await writeNote(path, quickNoteText(title, unit));
  } else {
    await writeNote(path, `# ${title}\n`);
  }
  return path;
}

export interface RenameResult {
  path: string;
  /** False when the file moved but the title inside could not be updated. */
  titleUpdated: boolean;
}

/**
 * Renames a note within its folder. A new name that differs only in case is checked against the
 * folder's own listing: on a case-sensitive disk "notes.md" beside "Notes.md" is another note, and
 * renaming onto it would replace it.
 */
export async function renameNote(path: string, newName: string): Promise<RenameResult> {
  const { fs } = notesPlatform();
  const root = await requireVaultRoot();
  const from = checkNotePath(path, 'markdown');
  const tidy = checkName(newName);
  const folder = dirname(from);
  const to = checkNotePath(folder ? `${folder}/${tidy}.md` : `${tidy}.md`, 'markdown');
  if (to === from) return { path: from, titleUpdated: true };
  const fromAbs = joinPath(root, from);
  const toAbs = joinPath(root, to);
  if (!(await fs.exists(fromAbs))) throw new VaultError(goneText);
  if (to.toLowerCase() === from.toLowerCase()) {
    const entries = await fs.readDir(folder ? joinPath(root, folder) : root);
    if (entries.some((e) => e.name === basename(to))) throw new VaultError(nameTakenText);
  } else if (await fs.exists(toAbs)) {
    throw new VaultError(nameTakenText);
  }
  const text = await readVaultText(from);
  await fs.rename(fromAbs, toAbs);
  invalidateNotesIndex();
  const oldName = basename(from).replace(/\.md$/i, '');
  const retitled = text === null ? null : retitledText(text, oldName, tidy);
  if (retitled === null) return { path: to, titleUpdated: true };
  try {
    await writeNote(to, retitled);
    return { path: to, titleUpdated: true };
  } catch {
    return { path: to, titleUpdated: false };
  }
}

/** Deletes a note; one already gone is reported, not counted as deleted. */
export async function removeNote(path: string): Promise<void> {
  if (!(await noteExists(path))) throw new VaultError(goneText);
  await deleteNote(path);
}
