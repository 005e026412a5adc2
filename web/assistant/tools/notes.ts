// The notes tools: the notes index's search and one note read whole, each behind the AI-use gate.
import { notesIndex, readNoteTool, VaultError } from '../../notes';
import { CanvasError } from '../../platform/canvasClient';
import { noteMissingText } from '../../notes/errors';
import { searchIndex } from '../../notes/search';
import type { AgentTool } from '../agent/tools';
import { aiBlockText } from '../policy';
import { gateText, noteBlockText, unitsOfNote } from './gate';
import { objectSchema } from './schema';

const hitLimit = 8;

/** A hit is kept when every unit it belongs to allows AI; one without a unit only fails No-AI mode. */
function hitAllowed(path: string, text: string | undefined): boolean {
  const units = unitsOfNote(path, text);
  if (units === null) return false;
  if (units.length === 0) return aiBlockText() === null;
  return units.every((u) => aiBlockText(u) === null);
}

export function notesTools(): AgentTool[] {
  return [
    {
      name: 'search_notes',
      group: 'notes',
      description:
        "Search the student's own notes (lecture notes, unit outlines, study notes, their knowledge base) for words or phrases. Returns note paths, titles and a snippet.",
      input_schema: objectSchema(
        {
          query: {
            type: 'string',
            description: "Words to look for, e.g. 'prospect theory' or a unit code plus 'oral'",
          },
        },
        ['query'],
      ),
      async run(input) {
        const index = await notesIndex();
        const hits = searchIndex(index.notes.values(), String(input.query ?? ''), hitLimit).filter((h) =>
          hitAllowed(h.path, index.notes.get(h.path)?.text),
        );
        const warning = index.includeWarning;
        let content = JSON.stringify(hits.map(({ path, title, snippet }) => ({ path, title, snippet })));
        if (warning !== undefined) content += `\n\nvault_filter: ${warning}`;
        const summary =
          warning !== undefined && hits.length === 0
            ? '0 notes, folder filter matches nothing'
            : `${hits.length} notes`;
        return { content, summary };
      },
    },
    {
      name: 'read_note',
      group: 'notes',
      description:
        "Read one note from the student's notes folder by its path (from search_notes), including the notes it links to.",
      input_schema: objectSchema({ path: { type: 'string' } }, ['path']),
      async run(input) {
        const path = String(input.path ?? '')
          .trim()
          .replace(/^\/+/, '');
        const note = (await notesIndex()).notes.get(path);
        if (!note) throw new VaultError(noteMissingText);
        const blocked = noteBlockText(note.path, note.text);
        if (blocked) throw new CanvasError(gateText(blocked, 'That note'));
        const [content, summary] = await readNoteTool({ path: note.path });
        return { content, summary };
      },
    },
  ];
}
