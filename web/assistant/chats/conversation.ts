// A conversation saved and reopened whole: its transcript, its artifacts and its attachments.
import { deleteArtifactFile, readArtifactFile, writeArtifactFile } from '../artifacts/file';
import type { Artifact } from '../artifacts/model';
import { reopenAttachment, type ChatAttachment, type Extractor } from '../attachments/attachments';
import { incognitoText, MemoryError } from '../memory/errors';
import { deleteChat, readChat, writeChat } from './chats';
import { isIncognito } from './incognito';
import { maxSavedTurns, type ChatFile, type ChatTurn } from './transcript';

/** How many answers with text the transcript leaves out when it keeps only its last turns. */
export function trimmedAnswers(turns: readonly ChatTurn[]): number {
  return turns
    .slice(0, Math.max(0, turns.length - maxSavedTurns))
    .filter((t) => t.role === 'assistant' && t.text.trim() !== '').length;
}

/**
 * The artifacts with each version's answer counted within the saved transcript, so a version stays
 * with the answer that made it after the oldest turns are trimmed; -1 for an answer no longer kept.
 */
export function artifactsForSavedTurns(
  turns: readonly ChatTurn[],
  artifacts: readonly Artifact[],
): Artifact[] {
  const dropped = trimmedAnswers(turns);
  if (dropped === 0) return [...artifacts];
  return artifacts.map((a) => ({
    ...a,
    versions: a.versions.map((v) => ({ ...v, turn: v.turn >= dropped ? v.turn - dropped : -1 })),
  }));
}

/** Writes the transcript and, beside it, the artifact file; answers both paths. */
export async function saveConversation(
  chat: Omit<ChatFile, 'path'>,
  artifacts: readonly Artifact[],
): Promise<{ path: string; artifactsPath: string | null }> {
  const path = await writeChat(chat);
  const artifactsPath = await writeArtifactFile(
    chat.id,
    chat.projectFolder,
    artifactsForSavedTurns(chat.turns, artifacts),
  );
  return { path, artifactsPath };
}

export interface ReopenedChat {
  chat: ChatFile;
  artifacts: Artifact[];
  /** The attachments of each student turn that could be read again, by the turn's index. */
  attachments: Map<number, ChatAttachment[]>;
}

/** A saved chat with its artifacts and the attachments whose copies are still in the notes folder. */
export async function reopenConversation(id: string, extract?: Extractor): Promise<ReopenedChat | null> {
  const chat = await readChat(id);
  if (!chat) return null;
  const artifacts = await readArtifactFile(chat.id, chat.projectFolder);
  const attachments = new Map<number, ChatAttachment[]>();
  for (const [i, turn] of chat.turns.entries()) {
    if (!turn.attachments?.length) continue;
    const read = await Promise.all(turn.attachments.map((a) => reopenAttachment(a, extract)));
    attachments.set(
      i,
      read.filter((a) => a !== null),
    );
  }
  return { chat, artifacts, attachments };
}

/** Removes a saved chat and the artifact file beside it; nothing while incognito is on. */
export async function deleteConversation(id: string): Promise<void> {
  const chat = await readChat(id);
  if (isIncognito()) throw new MemoryError(incognitoText);
  await deleteArtifactFile(id, chat?.projectFolder ?? null);
  await deleteChat(id);
}

/** A saved chat for a reader that needs one: a missing chat is a sentence for the student. */
export async function readSavedChat(id: string): Promise<ChatFile> {
  const chat = await readChat(id);
  if (!chat) throw new MemoryError('That chat is not in your notes folder any more.');
  return chat;
}
