// Saved conversations in the folder "Chats" of the notes folder: listed, read, written and removed.
import { listVaultFolder, readVaultText, removeVaultFile, writeNoteAtomic } from '../../notes';
import { markdownToPlain, cutAtPoint, slugify } from './text';
import { chatPath, parseTranscript, transcriptText, type ChatFile } from './transcript';
import { markdownNames, requireNotes, requireRecord } from './vault';

export interface ChatSummary {
  id: string;
  path: string;
  title: string;
  units: string[];
  created: string;
  updated: string;
  turns: number;
  preview: string;
  project: string | null;
  projectFolder: string | null;
  pinned: boolean;
  named: boolean;
}

export const chatsFolder = 'Chats';

export function chatPathOf(id: string): string {
  return chatPath(slugify(id, 96));
}

function summaryOf(chat: ChatFile): ChatSummary {
  const first = chat.turns.find((t) => t.role === 'user' && t.text);
  const { turns, ...rest } = chat;
  return { ...rest, turns: turns.length, preview: first ? cutAtPoint(markdownToPlain(first.text), 140) : '' };
}

async function readChatFiles(): Promise<{ chat: ChatFile; text: string }[]> {
  await requireNotes();
  const names = markdownNames(await listVaultFolder(chatsFolder));
  const read = await Promise.all(
    names.map(async (name) => {
      const path = `${chatsFolder}/${name}`;
      try {
        const text = await readVaultText(path);
        return text === null ? null : { chat: parseTranscript(text, name.slice(0, -3), path), text };
      } catch {
        return null;
      }
    }),
  );
  return read.filter((r) => r !== null);
}

const byUpdated = (a: { updated: string }, b: { updated: string }) =>
  a.updated < b.updated ? 1 : a.updated > b.updated ? -1 : 0;

/** Every saved chat, newest update first; files that cannot be read are left out. */
export async function listChats(): Promise<ChatSummary[]> {
  return (await readChatFiles()).map((r) => summaryOf(r.chat)).sort(byUpdated);
}

/** A saved chat, or null when there is none with that id. */
export async function readChat(id: string): Promise<ChatFile | null> {
  await requireNotes();
  const path = chatPathOf(id);
  const text = await readVaultText(path);
  return text === null ? null : parseTranscript(text, id, path);
}

/** Writes the whole transcript, never while incognito is on; answers its path. */
export async function writeChat(chat: Omit<ChatFile, 'path'> & { path?: string }): Promise<string> {
  await requireRecord();
  return (await writeNoteAtomic(chatPathOf(chat.id), transcriptText(chat))).path;
}

export async function deleteChat(id: string): Promise<void> {
  await requireRecord();
  await removeVaultFile(chatPathOf(id));
}

function queryWords(query: string): string[] {
  return query.replace(/\s+/g, ' ').trim().toLowerCase().split(' ').filter(Boolean);
}

/** The chats whose title, units and preview hold every word of the query (2 characters or more). */
export function filterChats(summaries: readonly ChatSummary[], query: string): ChatSummary[] {
  const q = query.replace(/\s+/g, ' ').trim().toLowerCase();
  if (q.length < 2) return [...summaries];
  const words = queryWords(q);
  return summaries.filter((c) => {
    const hay = [c.title, c.units.join(' '), c.preview].join(' ').toLowerCase();
    return words.every((w) => hay.includes(w));
  });
}

/** The filtered chats, then every other chat whose whole file holds every word. */
export async function searchChatsFull(query: string): Promise<ChatSummary[]> {
  const files = await readChatFiles();
  const summaries = files.map((r) => summaryOf(r.chat)).sort(byUpdated);
  const first = filterChats(summaries, query);
  const q = query.replace(/\s+/g, ' ').trim().toLowerCase();
  if (q.length < 2) return first;
  const words = queryWords(q);
  const seen = new Set(first.map((c) => c.id));
  const rest = files
    .filter((r) => !seen.has(r.chat.id) && words.every((w) => r.text.toLowerCase().includes(w)))
    .map((r) => summaryOf(r.chat))
    .sort(byUpdated);
  return [...first, ...rest];
}
