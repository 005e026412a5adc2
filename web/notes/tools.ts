import { notesIndex, readNote } from './notesIndex';
import { searchIndex } from './search';

// Handlers of the assistant's `search_notes` and `read_note` tools: each answers the result text
// for the model and a one-line summary for the student.

const contentLimit = 12_000;
const linkLimit = 30;

export async function searchNotesTool(input: { query?: unknown }): Promise<[string, string]> {
  const index = await notesIndex();
  const hits = searchIndex(index.notes.values(), String(input?.query ?? ''), 8);
  const { includeWarning } = index;
  let result = JSON.stringify(hits.map(({ path, title, snippet }) => ({ path, title, snippet })));
  if (includeWarning !== undefined) result += `\n\nvault_filter: ${includeWarning}`;
  const summary =
    includeWarning !== undefined && hits.length === 0
      ? '0 notes, folder filter matches nothing'
      : `${hits.length} notes`;
  return [result, summary];
}

export async function readNoteTool(input: { path?: unknown }): Promise<[string, string]> {
  const note = await readNote(String(input?.path ?? ''));
  const chars = Array.from(note.content);
  const content = chars.length > contentLimit ? chars.slice(0, contentLimit).join('') + '…' : note.content;
  const targets: string[] = [];
  for (const target of note.links.values()) {
    if (target !== null && !targets.includes(target)) targets.push(target);
    if (targets.length === linkLimit) break;
  }
  const result = JSON.stringify({ path: note.path, title: note.title, content, links_to: targets });
  return [result, note.title];
}
