// The notes folder as the assistant's files reach it: the notes core's reads and writes, with the
// assistant's own sentences for a page outside the desktop app and a missing notes folder.
import { notesPlatform, noNotesFolderText, vaultRoot } from '../../notes';
import { incognitoText, MemoryError, memoryDesktopText } from '../memory/errors';
import { isIncognito } from './incognito';

type Failure = new (message: string) => Error;

/** Answers the notes folder's root, or throws the sentence the feature gives. */
export async function requireNotes(
  desktopText = memoryDesktopText,
  Fail: Failure = MemoryError,
): Promise<string> {
  try {
    notesPlatform();
  } catch {
    throw new Fail(desktopText);
  }
  const root = await vaultRoot();
  if (root === null) throw new Fail(noNotesFolderText);
  return root;
}

/** Like `requireNotes`, and refuses while the conversation is off the record. */
export async function requireRecord(
  desktopText = memoryDesktopText,
  Fail: Failure = MemoryError,
): Promise<string> {
  const root = await requireNotes(desktopText, Fail);
  if (isIncognito()) throw new Fail(incognitoText);
  return root;
}

/** The Markdown file names of a folder, leaving out hidden ones. */
export function markdownNames(entries: readonly { name: string; isFile: boolean }[]): string[] {
  return entries
    .filter((e) => e.isFile && !e.name.startsWith('.') && e.name.toLowerCase().endsWith('.md'))
    .map((e) => e.name);
}
