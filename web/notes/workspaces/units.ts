// A unit's folder in the notes folder: its hub note, the lecture and tutorial week folders with
// their session files, assignment workspaces and exam preparation.
import { invalidateNotesIndex } from '../stale';
import {
  creatingFolder,
  ensureFolder,
  listFilesUnder,
  readingFolder,
  readText,
  writeUnlessContent,
  abs,
  type Folder,
  type ListedFile,
} from './files';
import { quoted, setFrontmatterKey, withFrontmatter } from './frontmatter';
import {
  AI_GENERATED_BY,
  ASSIGNMENTS_DIR,
  EXAM_DIR,
  isoNow,
  LECTURES_DIR,
  numericId,
  singleLine,
  TUTORIALS_DIR,
  UNIT_NOTE,
  unitFolder,
  weekFolder,
  WorkspaceError,
} from './naming';

export interface UnitOptions {
  title?: string | null;
  canvasId?: string | number | null;
  term?: string | null;
  aiLane?: string | null;
}

export interface UnitLayout {
  unit: string;
  dir: string;
  created: string[];
  skipped: string[];
}

export function unitNoteText(unit: string, options: UnitOptions = {}, created = isoNow()): string {
  const title = singleLine(options.title ?? '', 200) || unit;
  const heading = title === unit ? `# ${unit}` : `# ${unit}: ${title}`;
  const dirs = [LECTURES_DIR, TUTORIALS_DIR, ASSIGNMENTS_DIR, EXAM_DIR].map((d) => '`' + d + '/`');
  return withFrontmatter(
    [
      ['tags', '[lumora, unit]'],
      ['code', quoted(unit)],
      ['title', quoted(title)],
      ['canvas_id', quoted(numericId(options.canvasId) ?? '')],
      ['term', quoted(options.term ?? '')],
      ['ai_lane', quoted(options.aiLane ?? '')],
      ['created', quoted(created)],
    ],
    `${heading}\n\nUnit hub. Lectures and tutorials sit in ${dirs[0]} and ${dirs[1]} by week, assignment workspaces in ${dirs[2]}, exam prep in ${dirs[3]}.\n`,
  );
}

export async function unitLayoutIn(f: Folder, code: unknown, options: UnitOptions = {}): Promise<string> {
  const unit = unitFolder(code);
  await ensureFolder(f, unit);
  for (const dir of [LECTURES_DIR, TUTORIALS_DIR, ASSIGNMENTS_DIR, EXAM_DIR]) {
    await ensureFolder(f, `${unit}/${dir}`);
  }
  await writeUnlessContent(f, `${unit}/${UNIT_NOTE}`, unitNoteText(unit, options));
  return unit;
}

/** Creates what is missing of a unit's folder; nothing the student wrote is touched. */
export async function ensureUnitLayout(code: unknown, options: UnitOptions = {}): Promise<UnitLayout> {
  const f = await creatingFolder();
  const unit = await unitLayoutIn(f, code, options);
  if (f.created.length > 0) invalidateNotesIndex();
  return { unit, dir: unit, created: f.created, skipped: f.skipped };
}

export type SessionKind = 'lecture' | 'tutorial';

interface SessionFile {
  file: string;
  tag: string;
  title: string;
  placeholder: string;
  generated?: true;
}

export const sessionFiles: Record<SessionKind, readonly SessionFile[]> = {
  lecture: [
    {
      file: 'notes.md',
      tag: 'notes',
      title: 'Lecture notes',
      placeholder: 'Your notes. Nothing in this file is ever rewritten by the app.',
    },
    {
      file: 'transcript.md',
      tag: 'transcript',
      title: 'Transcript',
      placeholder: 'Nothing recorded yet.',
      generated: true,
    },
  ],
  tutorial: [
    {
      file: 'attempt.md',
      tag: 'attempt',
      title: 'My attempt',
      placeholder: 'Work the questions here before you look at the solution.',
    },
    {
      file: 'solution.md',
      tag: 'solution',
      title: 'Worked solution',
      placeholder: 'Paste the released solution here.',
    },
    {
      file: 'review.md',
      tag: 'review',
      title: 'Where I went wrong',
      placeholder:
        'What you got wrong and why. Tutorial questions are what exams reuse, so this feeds Exams.',
    },
  ],
};

export function sessionFileText(
  unit: string,
  kind: SessionKind,
  week: number,
  file: SessionFile,
  created = isoNow(),
): string {
  const entries: [string, string][] = [
    ['tags', `[lumora, ${kind}, ${file.tag}]`],
    ['unit', quoted(unit)],
    ['week', String(week)],
    ['kind', kind],
    ['created', quoted(created)],
  ];
  if (file.generated) entries.push(['generated_by', quoted(AI_GENERATED_BY)]);
  const { dir } = weekFolder(week);
  return withFrontmatter(entries, `# ${unit} ${dir}: ${file.title}\n\n${file.placeholder}\n`);
}

export interface Session {
  unit: string;
  kind: SessionKind;
  week: string;
  dir: string;
  path: string;
  created: string[];
  skipped: string[];
}

/** The week folder of a lecture or tutorial with its session files; written files are kept. */
export async function createSession(code: unknown, kind: unknown, week: unknown): Promise<Session> {
  if (kind !== 'lecture' && kind !== 'tutorial') {
    throw new WorkspaceError('A session is either a lecture or a tutorial');
  }
  const w = weekFolder(week);
  const f = await creatingFolder();
  const unit = await unitLayoutIn(f, code);
  const dir = `${unit}/${kind === 'lecture' ? LECTURES_DIR : TUTORIALS_DIR}/${w.dir}`;
  await ensureFolder(f, dir);
  for (const file of sessionFiles[kind]) {
    await writeUnlessContent(f, `${dir}/${file.file}`, sessionFileText(unit, kind, Number(w.week), file));
  }
  if (f.created.length > 0) invalidateNotesIndex();
  return { unit, kind, week: w.week, dir, path: dir, created: f.created, skipped: f.skipped };
}

/** Replaces a session file's text below its front matter and heading. */
export async function writeSessionText(
  folder: string,
  file: string,
  text: unknown,
  placeholder = '',
): Promise<{ path: string }> {
  if (typeof text !== 'string') throw new WorkspaceError('Nothing to save');
  const f = await creatingFolder();
  const rel = `${folder}/${file}`;
  const current = (await readText(f, rel)).replace(/\r\n?/g, '\n');
  const lines = current.split('\n');
  let frontmatter: string | null = null;
  let body = current;
  if (lines[0] === '---') {
    const close = lines.indexOf('---', 1);
    if (close > 0) {
      frontmatter = lines.slice(1, close).join('\n');
      body = lines.slice(close + 1).join('\n');
    }
  }
  body = body.replace(/^\n+/, '');
  const heading = body.startsWith('#') ? body.split('\n')[0] : null;
  const trimmed = text.trim();
  let out = '';
  if (frontmatter !== null) out += `---\n${frontmatter}${frontmatter === '' ? '' : '\n'}---\n\n`;
  if (heading !== null) out += `${heading}\n\n`;
  out += (trimmed === '' ? placeholder : trimmed) + '\n';
  await f.fs.writeTextFile(abs(f, rel), out);
  invalidateNotesIndex();
  return { path: rel };
}

/** Sets one front-matter key of a session file; an unchanged file is not written. */
export async function setSessionFrontmatter(
  folder: string,
  file: string,
  key: string,
  value: string | null,
): Promise<{ path: string }> {
  const f = await creatingFolder();
  const rel = `${folder}/${file}`;
  const current = await readText(f, rel);
  const next = setFrontmatterKey(current, key, value);
  if (next !== current) {
    await f.fs.writeTextFile(abs(f, rel), next);
    invalidateNotesIndex();
  }
  return { path: rel };
}

/** The non-Markdown files under a unit's Lectures, Tutorials and Notes folders. */
export async function listUnitOriginals(code: unknown): Promise<ListedFile[]> {
  const unit = unitFolder(code);
  const f = await readingFolder();
  const out: ListedFile[] = [];
  for (const dir of [LECTURES_DIR, TUTORIALS_DIR, 'Notes']) {
    out.push(
      ...(await listFilesUnder(f, `${unit}/${dir}`, { keep: (n) => !n.toLowerCase().endsWith('.md') })),
    );
  }
  return out;
}
