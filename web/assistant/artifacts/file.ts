// The artifact file kept beside a saved chat, so a resumed chat gets its artifacts back.
import { readOwnFile, removeOwnFile, writeOwnFile } from '../chats/files';
import { isIncognito } from '../chats/incognito';
import { slugify } from '../chats/text';
import {
  cleanLanguage,
  cleanTitle,
  isArtifactKind,
  maxArtifacts,
  maxContent,
  maxVersions,
  type Artifact,
} from './model';

export function artifactFilePath(chatId: string, folder: string | null): string {
  const name = `Vessa/Artifacts/${slugify(chatId, 96)}.json`;
  return folder ? `${folder}/${name}` : name;
}

function readVersions(list: unknown): Artifact['versions'] {
  if (!Array.isArray(list)) return [];
  return list
    .map((v, i) => ({ v: v as Record<string, unknown>, i }))
    .filter(
      ({ v }) =>
        v && typeof v === 'object' && typeof v.content === 'string' && v.content.length <= maxContent,
    )
    .map(({ v, i }) => ({
      n: typeof v.n === 'number' && Number.isFinite(v.n) ? v.n : i + 1,
      content: v.content as string,
      at: typeof v.at === 'string' ? v.at : '',
      // -1 marks a version whose answer was trimmed from the saved transcript.
      turn: Number.isInteger(v.turn) && (v.turn as number) >= -1 ? (v.turn as number) : 0,
    }))
    .slice(-maxVersions);
}

export function parseArtifactFile(text: string | null): Artifact[] {
  if (text === null) return [];
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return [];
  }
  const list = (data as { artifacts?: unknown })?.artifacts;
  if (!Array.isArray(list)) return [];
  const out: Artifact[] = [];
  for (const item of list) {
    if (out.length >= maxArtifacts) break;
    if (!item || typeof item !== 'object') continue;
    const a = item as Record<string, unknown>;
    if (typeof a.id !== 'string' || !/^a\d{1,4}$/.test(a.id) || !isArtifactKind(a.kind)) continue;
    const versions = readVersions(a.versions);
    if (versions.length === 0) continue;
    out.push({
      id: a.id,
      kind: a.kind,
      title: cleanTitle(a.title) || 'Untitled',
      language: cleanLanguage(a.language),
      versions,
    });
  }
  return out;
}

/** The chat's artifacts; none when the file is missing or cannot be read. */
export async function readArtifactFile(chatId: string, folder: string | null): Promise<Artifact[]> {
  try {
    return parseArtifactFile(await readOwnFile(artifactFilePath(chatId, folder)));
  } catch {
    return [];
  }
}

/** Writes the chat's artifacts beside it; nothing when there are none or the chat is off the record. */
export async function writeArtifactFile(
  chatId: string,
  folder: string | null,
  artifacts: readonly Artifact[],
): Promise<string | null> {
  if (artifacts.length === 0 || isIncognito()) return null;
  const path = artifactFilePath(chatId, folder);
  await writeOwnFile(path, JSON.stringify({ v: 1, chat: chatId, artifacts }, null, 1) + '\n');
  return path;
}

/** Removes a deleted chat's artifact file from both places it may be. */
export async function deleteArtifactFile(chatId: string, folder: string | null): Promise<void> {
  await removeOwnFile(artifactFilePath(chatId, null));
  if (folder) await removeOwnFile(artifactFilePath(chatId, folder));
}
