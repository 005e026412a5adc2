import { noNotesFolderText, VaultError } from './errors';
import { inboxPath, withInbox, writeInboxIfMissing } from './inbox';
import { storedVaultPath } from './location';
import { joinPath } from './paths';
import { notesPlatform } from './platform';
import { invalidateNotesIndex } from './stale';

const setUpFolders = ['_lumora', 'Chats', 'Memory'];

/** Creates the notes folder's fixed entries that are missing; `created` lists what it made. */
export async function ensureVaultLayout(): Promise<{ root: string; created: string[] }> {
  const { fs } = notesPlatform();
  const root = await storedVaultPath();
  if (!root) throw new VaultError(noNotesFolderText);
  const created: string[] = [];
  for (const dir of [root, ...setUpFolders.map((name) => joinPath(root, name))]) {
    if (await fs.exists(dir)) continue;
    await fs.mkdir(dir, { recursive: true });
    created.push(dir);
  }
  const inbox = joinPath(root, inboxPath);
  if (await withInbox(() => writeInboxIfMissing(fs, inbox))) created.push(inbox);
  if (created.length > 0) invalidateNotesIndex();
  return { root, created };
}
