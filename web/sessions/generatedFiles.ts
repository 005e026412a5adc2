// Texts made with the assistant, filed beside notes.md with their older versions kept.
import { sydneyDate } from '../notes/workspaces';
import type { GeneratedKind, GeneratedText, MadeFrom } from './sessionRecord';

export const generatedFileNames: Record<GeneratedKind, string | null> = {
  clean: 'clean.md',
  summary: 'summary.md',
  flashcards: null,
  practice: 'practice.md',
  missed: 'missed.md',
};

const madeFromClass = (kind: GeneratedKind) => kind === 'clean' || kind === 'summary';

export function generatedFrontmatter(
  kind: GeneratedKind,
  unit: string,
  week: number,
  at: number,
  source: string | null,
  from?: MadeFrom,
): string {
  const lines = ['generated_by: lumora-ai', `kind: ${kind}`, `unit: ${unit}`, `week: ${week}`];
  lines.push(`generated: ${new Date(at).toISOString().slice(0, 10)}`);
  if (source) lines.push(`source: ${source}`);
  if (madeFromClass(kind) && from) {
    const sources = [
      from.document ? 'document' : null,
      from.notes ? 'notes' : null,
      from.transcript ? 'transcript' : null,
    ];
    const named = sources.filter(Boolean);
    if (named.length > 0) lines.push(`sources: ${named.join(', ')}`);
    if (from.leftOut) lines.push(`left_out: ${JSON.stringify(from.leftOut)}`);
  }
  return `---\n${lines.join('\n')}\n---\n`;
}

/** The text as filed; `notesPath` is the session's notes.md, whose folder the file goes into. */
export function generatedFile(
  kind: GeneratedKind,
  unit: string,
  week: number,
  reply: string,
  at: number,
  notesPath: string | null,
  from?: MadeFrom,
): GeneratedText {
  const file = generatedFileNames[kind] ?? `${kind}.md`;
  const text = `${generatedFrontmatter(kind, unit, week, at, notesPath, from)}\n${reply.trim()}\n`;
  const path = notesPath ? notesPath.replace(/notes\.md$/, file) : null;
  return { file, text, at, path, ...(from ? { from } : {}) };
}

export function stripFrontmatter(text: string): string {
  const m = /^---\r?\n[\s\S]*?\r?\n---[ \t]*(\r?\n|$)/.exec(text);
  return (m ? text.slice(m[0].length) : text).trim();
}

/** Whether an existing file holds a made text worth keeping a copy of. */
export function hasGeneratedContent(text: string): boolean {
  let rest = stripFrontmatter(text);
  if (rest.startsWith('#')) rest = rest.split('\n').slice(1).join('\n').trim();
  return rest !== '' && !/^nothing generated yet/i.test(rest);
}

export interface VaultIo {
  read(path: string): Promise<string | null>;
  exists(path: string): Promise<boolean>;
  write(path: string, text: string): Promise<unknown>;
}

/** Writes one generated file, first copying a different made text it replaces into versions/. */
export async function writeGeneratedFile(
  io: VaultIo,
  folder: string,
  file: string,
  text: string,
  now: Date = new Date(),
): Promise<{ path: string; previous: string | null }> {
  const path = `${folder}/${file}`;
  const old = await io.read(path);
  let previous: string | null = null;
  if (old !== null && old !== text && hasGeneratedContent(old)) {
    const base = file.replace(/\.md$/, '');
    const date = sydneyDate(now);
    for (let n = 1; n <= 999 && previous === null; n++) {
      const candidate = `${folder}/versions/${base}-${date}${n === 1 ? '' : `-${n}`}.md`;
      if (!(await io.exists(candidate))) previous = candidate;
    }
    if (previous === null) throw new Error(`There are already 999 copies of ${file} from today`);
    await io.write(previous, old);
  }
  await io.write(path, text);
  return { path, previous };
}

export function filedMessage(kind: GeneratedKind, g: GeneratedText): string {
  if (!g.path) return `${g.unfiled ?? 'Not in your notes folder yet.'} It is held in this app until then.`;
  if (kind === 'flashcards')
    return `Filed as a Revise set at ${g.path}, in your one review queue. Your own notes are untouched.`;
  const kept = g.previous ? ` The version it replaced is kept at ${g.previous}.` : '';
  return `Written to ${g.path}, beside notes.md, which is untouched.${kept}`;
}
