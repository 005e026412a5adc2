import { noNotesFolderText, VaultError } from './errors';
import { notesFolderChoices, type NotesPlace } from './folder';
import { joinPath } from './paths';
import { notesPlatform } from './platform';
import { invalidateNotesIndex } from './stale';

/** A stored setting trimmed, with one pair of surrounding quotes removed; "" for no value. */
export function cleanStoredValue(value: unknown): string {
  if (typeof value !== 'string') return '';
  let s = value.trim();
  if (s.length >= 2 && (s[0] === '"' || s[0] === "'") && s[s.length - 1] === s[0]) s = s.slice(1, -1).trim();
  return s;
}

/** The notes folder path from the settings, else the default; it need not exist. */
export async function storedVaultPath(): Promise<string> {
  const { settings, documentDir } = notesPlatform();
  const stored = cleanStoredValue(await settings.get('vaultPath'));
  if (stored) return stored;
  let fallback = '';
  try {
    fallback = cleanStoredValue((await settings.defaults()).vaultPath);
  } catch {
    fallback = '';
  }
  return fallback || joinPath(await documentDir(), 'Lumora');
}

/** The notes folder when it exists and is a folder, else null. */
export async function vaultRoot(): Promise<string | null> {
  const { fs } = notesPlatform();
  const path = await storedVaultPath();
  try {
    return (await fs.stat(path)).isDirectory ? path : null;
  } catch {
    return null;
  }
}

export async function requireVaultRoot(): Promise<string> {
  const root = await vaultRoot();
  if (root === null) throw new VaultError(noNotesFolderText);
  return root;
}

/** The raw include setting, cleaned like every stored value. */
export async function storedInclude(): Promise<string> {
  return cleanStoredValue(await notesPlatform().settings.get('vaultInclude'));
}

/** Opens the folder chooser; stores the choice as the notes folder, or answers null when cancelled. */
export async function chooseNotesFolder(place?: NotesPlace): Promise<string | null> {
  const platform = notesPlatform();
  let defaultPath = '';
  const choice = place ? notesFolderChoices.find((c) => c.id === place) : undefined;
  if (choice) {
    try {
      defaultPath = joinPath(await platform.homeDir(), choice.startFolder);
    } catch {
      defaultPath = '';
    }
  }
  if (!defaultPath) {
    try {
      defaultPath = await storedVaultPath();
    } catch {
      defaultPath = '';
    }
  }
  const title =
    place && place !== 'local'
      ? 'Choose or make a Lumora folder for your notes'
      : 'Choose a folder for your notes';
  const picked = await platform.openFolderDialog({
    directory: true,
    recursive: true,
    multiple: false,
    title,
    ...(defaultPath ? { defaultPath } : {}),
  });
  const path = Array.isArray(picked) ? (picked[0] ?? null) : picked;
  if (!path) return null;
  await platform.settings.set('vaultPath', path);
  await platform.settings.save();
  invalidateNotesIndex();
  return path;
}
