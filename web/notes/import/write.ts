// Copying listed files into the notes folder: never moving or changing an original, never
// replacing a file already there, and writing the text of readable documents as a note beside.
import { extractText } from '../extract';
import { splitFrontmatter } from '../frontmatter';
import { noteExists, readVaultBytes, vaultFileExists, writeNote, writeVaultBytes } from '../writes';
import { readVaultText } from '../vaultFiles';
import { ensureUnitLayout, sydneyDate } from '../workspaces';
import type { ImportEntry } from './filter';
import { destinationOf, type Placement } from './place';

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();

/**
 * The Markdown note of an imported text. The date is the student's day (the notes folder's dates
 * are all Sydney's), so a file imported in the morning is not dated the day before.
 */
export function importedNoteText(
  input: { source: string; name: string; text: string; unit: string | null; week: number | null },
  now: Date = new Date(),
): string {
  const tags = ['note', 'tavelo', 'import', ...(input.unit ? [input.unit.toLowerCase()] : [])];
  const source = collapse(input.source).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
  const dot = input.name.lastIndexOf('.');
  const title = collapse(dot > 0 ? input.name.slice(0, dot) : input.name) || 'Imported note';
  const lines = ['---', `tags: [${tags.join(', ')}]`, `source: "${source}"`, `imported: ${sydneyDate(now)}`];
  if (input.unit) lines.push(`unit: ${input.unit}`);
  if (input.week !== null && Number.isInteger(input.week) && input.week > 0)
    lines.push(`week: ${input.week}`);
  lines.push('---', '', `# ${title}`, '', input.text.trim());
  return `${lines.join('\n')}\n`;
}

export interface EntryText {
  text: string | null;
  /** Why there is no text, or a remark on the text. */
  remark: string | null;
}

/** A file's bytes; FileReader where a Blob has no `arrayBuffer` (older web views). */
export function fileBytes(file: Blob): Promise<Uint8Array> {
  if (typeof file.arrayBuffer === 'function') return file.arrayBuffer().then((b) => new Uint8Array(b));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error('could not be read'));
    reader.readAsArrayBuffer(file);
  });
}

function decodeUtf8(bytes: Uint8Array): string {
  return new TextDecoder('utf-8').decode(bytes).replace(/^\uFEFF/, '');
}

/** Reads an entry's text once; later calls answer the same promise. */
const textCache = new WeakMap<File, Promise<EntryText>>();
export function entryText(entry: Pick<ImportEntry, 'treatment' | 'name' | 'file'>): Promise<EntryText> {
  let cached = textCache.get(entry.file);
  if (!cached) {
    cached = readEntryText(entry);
    textCache.set(entry.file, cached);
  }
  return cached;
}

async function readEntryText(entry: Pick<ImportEntry, 'treatment' | 'name' | 'file'>): Promise<EntryText> {
  if (entry.treatment === 'copy') return { text: null, remark: null };
  if (entry.treatment !== 'read') {
    return { text: decodeUtf8(await fileBytes(entry.file)), remark: null };
  }
  try {
    const result = await extractText(await fileBytes(entry.file), { name: entry.name });
    if (result.text.trim() !== '') {
      return {
        text: result.text,
        remark: result.truncated ? 'text cut short at the extraction limit' : null,
      };
    }
    return { text: null, remark: result.note || 'no text in it, so only the copy is kept' };
  } catch (error) {
    return {
      text: null,
      remark: error instanceof Error && error.message ? error.message : 'could not be read',
    };
  }
}

export type WriteOutcome =
  | { kind: 'written'; path: string; note: string | null; noText: boolean; bigNote: boolean }
  | { kind: 'there'; path: string }
  | { kind: 'failed'; message: string };

const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((v, i) => v === b[i]);
const maxAttempts = 999;
const bigNoteBytes = 1_048_576;

async function readBytes(file: File): Promise<Uint8Array> {
  try {
    return await fileBytes(file);
  } catch {
    throw new Error('That file is no longer there');
  }
}

/** Writes one placed entry at the first free name; the same content already there counts as done. */
export async function writeEntry(
  entry: ImportEntry,
  placement: Placement,
  now = new Date(),
): Promise<WriteOutcome> {
  if (!destinationOf(placement))
    return { kind: 'failed', message: placement.refused ?? 'It has no place yet' };
  try {
    const bytes = await readBytes(entry.file);
    const isText = entry.treatment === 'text' || entry.treatment === 'note';
    const noteFor = async () => {
      const { text } = await entryText(entry);
      return text === null
        ? null
        : importedNoteText(
            { source: entry.path, name: entry.name, text, unit: placement.unit, week: placement.week },
            now,
          );
    };
    for (let attempt = 1; attempt <= maxAttempts; attempt++) {
      const dest = destinationOf(placement, attempt)!;
      const mainExists =
        entry.treatment === 'text' ? await noteExists(dest.main) : await vaultFileExists(dest.main);
      if (mainExists) {
        if (entry.treatment === 'text') {
          const there = await readVaultText(dest.main);
          const mine = await noteFor();
          if (there !== null && mine !== null && bodyOf(there) === bodyOf(mine)) {
            return { kind: 'there', path: dest.main };
          }
        } else {
          const there = await readVaultBytes(dest.main);
          if (there !== null && sameBytes(there, bytes)) return { kind: 'there', path: dest.main };
        }
        continue;
      }
      if (dest.note !== null && (await noteExists(dest.note))) continue;
      if (entry.treatment === 'text') {
        const text = (await noteFor()) ?? '';
        await writeNote(dest.main, text);
        return {
          kind: 'written',
          path: dest.main,
          note: null,
          noText: false,
          bigNote: bytes.length > bigNoteBytes,
        };
      }
      await writeVaultBytes(dest.main, bytes);
      const bigNote = isText && bytes.length > bigNoteBytes;
      if (entry.treatment === 'read') {
        const text = await noteFor();
        if (text !== null) {
          await writeNote(dest.note!, text);
          return { kind: 'written', path: dest.main, note: dest.note, noText: false, bigNote };
        }
        return { kind: 'written', path: dest.main, note: null, noText: true, bigNote };
      }
      return { kind: 'written', path: dest.main, note: null, noText: false, bigNote };
    }
    return {
      kind: 'failed',
      message: `There are already ${maxAttempts} files called ${placement.name} in that folder`,
    };
  } catch (error) {
    return {
      kind: 'failed',
      message: error instanceof Error && error.message ? error.message : 'That did not work',
    };
  }
}

const bodyOf = (text: string) => splitFrontmatter(text).body.trim();

/** Ensures the folders of every unit the run writes into; a failure here stops nothing. */
export async function ensureImportUnits(units: Iterable<string>): Promise<void> {
  for (const unit of new Set(units)) {
    try {
      await ensureUnitLayout(unit);
    } catch {
      // The files are written all the same; their folders are made on the way.
    }
  }
}
