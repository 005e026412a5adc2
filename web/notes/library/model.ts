// The library's view of each indexed note: where it lies, what kind of note it is, and the shelf
// it sits on.
import { isUnitCode } from '../../shell/paths';
import { splitFrontmatter } from '../frontmatter';
import { sessionFiles } from '../workspaces/units';
import { weekOfModuleName } from '../workspaces/weeks';

/** Front matter read simply: one key, a colon and a value per line. */
export function simpleFrontmatter(frontmatter: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const line of frontmatter.split(/\r?\n/)) {
    const m = /^([A-Za-z_][\w-]*)\s*:(.*)$/.exec(line);
    if (!m) continue;
    let value = m[2]!.replace(/\s+#.*$/, '').trim();
    if (value.length >= 2 && (value[0] === '"' || value[0] === "'") && value.endsWith(value[0]!)) {
      value = value.slice(1, -1);
    }
    out[m[1]!] = value;
  }
  return out;
}

export type Location =
  | 'inbox'
  | 'root'
  | 'session'
  | 'imports'
  | 'notes'
  | 'revision'
  | 'meetings'
  | 'unit-other'
  | 'meetings-root'
  | 'recordings-root'
  | 'imports-root'
  | 'notes-root'
  | 'vessa'
  | 'chats'
  | 'memory'
  | 'own';

export type Shelf = 'hidden' | 'captures' | 'vessa' | 'unit' | 'meetings' | 'everything' | 'sort';
export type Part = 'imported' | 'notes' | 'revision' | 'meetings';

export function locationOf(path: string): Location {
  const segs = path.split('/');
  const lower = segs.map((s) => s.toLowerCase());
  if (segs.length === 1) return lower[0] === 'lumora inbox.md' ? 'inbox' : 'root';
  if (isUnitCode(segs[0])) {
    const top = lower[1];
    if ((top === 'lectures' || top === 'tutorials') && segs.length > 3) return 'session';
    if (top === 'notes' && lower[2] === 'imported' && segs.length > 3) return 'imports';
    if (top === 'notes') return 'notes';
    if (top === 'revise') return 'revision';
    if (top === 'meetings') return 'meetings';
    return 'unit-other';
  }
  const top = lower[0];
  if (top === 'meetings') return 'meetings-root';
  if (top === 'recordings') return 'recordings-root';
  if (top === 'notes' && lower[1] === 'imported' && segs.length > 2) return 'imports-root';
  if (top === 'notes') return 'notes-root';
  if (top === 'vessa') return 'vessa';
  if (top === 'chats') return 'chats';
  if (top === 'memory') return 'memory';
  return 'own';
}

export const sessionFileNames = [
  'notes.md',
  'attempt.md',
  'solution.md',
  'review.md',
  'transcript.md',
  'clean.md',
  'summary.md',
  'practice.md',
  'missed.md',
  'cards.md',
  'questions.md',
];

const sessionWords: Record<string, string> = {
  'attempt.md': 'Tutorial attempt',
  'solution.md': 'Worked solution',
  'review.md': 'Where I went wrong',
  'transcript.md': 'Transcript',
  'summary.md': 'Summary',
  'clean.md': 'Clean notes',
  'practice.md': 'Practice questions',
  'questions.md': 'Practice questions',
  'missed.md': 'Missed points',
  'cards.md': 'Flashcards',
};

/** The kinds of what the assistant makes; a note of one of them, made by AI, reads as an artifact. */
export const artifactKinds = [
  'document',
  'table',
  'code',
  'flashcards',
  'quiz',
  'study_plan',
  'page',
  'chart',
  'diagram',
] as const;

const artifactWords: Record<string, string> = {
  document: 'Document',
  table: 'Table',
  code: 'Code',
  flashcards: 'Flashcards',
  quiz: 'Quiz',
  study_plan: 'Study plan',
  page: 'Page',
  chart: 'Chart',
  diagram: 'Diagram',
};

/** A recording note as the recordings area reads it; the seam stays empty until that area lands. */
export interface RecordingNote {
  title: string;
  summary: string;
  lines: { at: number; text: string }[];
  started: string | null;
  date: string | null;
  unit: string | null;
  week: number | null;
  kind: 'lecture' | 'tutorial' | 'meeting' | 'other';
  recording: string | null;
  durationS: number | null;
}

export type RecordingReader = (text: string) => RecordingNote | null;

export interface LibraryNote {
  path: string;
  title: string;
  tags: string[];
  shelf: Shelf;
  location: Location;
  unit: string | null;
  week: number | null;
  part: Part | null;
  stream: 'lecture' | 'tutorial' | null;
  kind: string;
  word: string;
  date: number;
  edited: number;
  snippet: string;
  recording: RecordingNote | null;
  meeting: boolean;
  audio: boolean;
  durationS: number | null;
  ai: boolean;
  artifact: boolean;
  pinned: boolean;
  imported: boolean;
  size: number;
}

export interface IndexedNote {
  path: string;
  title: string;
  mtime: number;
  tags: string[];
  text: string;
}

/** The body is empty: nothing after the first heading, or only a template placeholder. */
export function isEmptySessionBody(body: string, placeholders: readonly string[] = []): boolean {
  const rest = body.replace(/^\s*#\s[^\n]*\n?/, '').trim();
  return rest === '' || placeholders.some((p) => p.trim() === rest);
}

/** The placeholder texts a new session file is written with. */
const sessionPlaceholders = [...sessionFiles.lecture, ...sessionFiles.tutorial].map((f) => f.placeholder);

const weekFolderName = /^week\s*0*(\d{1,2})$/i;

function weekOf(path: string, fm: Record<string, string>): number | null {
  const segs = path.split('/');
  for (const seg of segs.slice(0, -1)) {
    if (weekFolderName.test(seg.trim())) {
      const n = weekOfModuleName(seg);
      if (n !== null) return n;
    }
  }
  if (fm.week && /^\d{1,2}$/.test(fm.week)) return Number(fm.week);
  return null;
}

function parseStart(value: string | null): number | null {
  if (!value) return null;
  if (/^\d{9,10}$/.test(value)) return Number(value) * 1000;
  if (/^\d{12,13}$/.test(value)) return Number(value);
  const t = Date.parse(value);
  return Number.isNaN(t) ? null : t;
}

function isHidden(path: string): boolean {
  const segs = path.split('/');
  const lower = segs.map((s) => s.toLowerCase());
  const name = lower[lower.length - 1]!;
  if (lower[0] === '_lumora') return true;
  if (name === '_unit.md' || name === '_assignment.md') return true;
  if (lower.slice(0, -1).some((s) => s === '_extracted' || s === '_converted')) return true;
  if (isUnitCode(segs[0]) && lower[1] === 'assignments' && lower.slice(2, -1).includes('versions'))
    return true;
  // Snapshots kept beside a week's session files.
  if (
    isUnitCode(segs[0]) &&
    (lower[1] === 'lectures' || lower[1] === 'tutorials') &&
    lower.slice(3, -1).length > 0
  ) {
    if (lower.slice(3, -1).includes('versions') || lower.slice(3, -1).includes('snapshots')) return true;
  }
  return false;
}

const snippetLimit = 170;

/** A short plain-text line from the start of a body. */
export function snippetOf(body: string, title: string): string {
  const text = body.slice(0, 4096).replace(/<!--[\s\S]*?(?:-->|$)/g, '');
  const lines: string[] = [];
  for (const raw of text.split(/\r?\n/)) {
    let line = raw.trim();
    if (line === '' || /^([-*_])(\s*\1){2,}$/.test(line) || /^\|?[\s:|-]+\|[\s:|-]*$/.test(line)) continue;
    const heading = /^#{1,6}\s+(.*)$/.exec(line);
    if (heading) {
      line = heading[1]!.trim();
      if (line && !/[.!?:;,]$/.test(line)) line += ':';
    }
    line = line
      .replace(/^(>\s*)+/, '')
      .replace(/^([-*+]|\d+[.)])\s+/, '')
      .replace(/^\[[ xX]\]\s+/, '')
      .replace(/!?\[\[([^\]|]+)\|([^\]]+)\]\]/g, '$2')
      .replace(/!?\[\[([^\]]+)\]\]/g, (_, t: string) =>
        t.split('#')[0]!.split('/').pop()!.replace(/\.md$/i, ''),
      )
      .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
      .replace(/\|/g, ' ')
      .replace(/\*\*|__|`/g, '')
      .replace(/\s+/g, ' ')
      .trim();
    if (line !== '') lines.push(line);
  }
  if (lines.length > 0 && lines[0]!.replace(/:$/, '').toLowerCase() === title.toLowerCase()) lines.shift();
  const joined = lines.join(' ');
  if (joined.length <= snippetLimit) return joined;
  const space = joined.lastIndexOf(' ', snippetLimit);
  return `${joined.slice(0, space > 80 ? space : snippetLimit)}…`;
}

export interface LibraryContext {
  readRecording?: RecordingReader;
  placeholders?: readonly string[];
}

/** The library note of an indexed note, or null when the library never lists it. */
export function libraryNote(note: IndexedNote, ctx: LibraryContext = {}): LibraryNote | null {
  const { path } = note;
  if (isHidden(path)) return null;
  const { frontmatter, body } = splitFrontmatter(note.text);
  const fm = simpleFrontmatter(frontmatter);
  const segs = path.split('/');
  const name = segs[segs.length - 1]!.toLowerCase();
  const location = locationOf(path);
  const inWeekFolder = location === 'session' && segs.length === 4;
  if (
    inWeekFolder &&
    sessionFileNames.includes(name) &&
    isEmptySessionBody(body, ctx.placeholders ?? sessionPlaceholders)
  )
    return null;
  const recording = fm.kind === 'recording' ? (ctx.readRecording?.(note.text) ?? null) : null;
  let unit: string | null = isUnitCode(segs[0]) && segs.length > 1 ? segs[0]!.toUpperCase() : null;
  if (!unit && isUnitCode(fm.unit)) unit = fm.unit.toUpperCase();
  if (!unit && recording?.unit) unit = recording.unit;
  const week = weekOf(path, fm);
  const lowerSegs = segs.map((s) => s.toLowerCase());
  let stream: LibraryNote['stream'] = null;
  if (location === 'session') stream = lowerSegs[1] === 'tutorials' ? 'tutorial' : 'lecture';
  else if (fm.kind === 'lecture' || fm.kind === 'tutorial') stream = fm.kind;
  const ai = fm.generated_by === 'lumora-ai';
  const artifact = ai && (artifactKinds as readonly string[]).includes(fm.kind ?? '');
  const pinned = (fm.pinned ?? '').toLowerCase() === 'true';
  const imported =
    location === 'imports' ||
    location === 'imports-root' ||
    segs[segs.length - 1]!.startsWith('Imported - ') ||
    (fm.imported !== undefined && note.tags.some((t) => /import/i.test(t)));
  const meetingFolder = location === 'meetings' || location === 'meetings-root';
  const meeting = recording?.kind === 'meeting';
  let word: string;
  if (fm.kind === 'recording') word = meeting ? 'Meeting' : 'Recording';
  else if (inWeekFolder && name.startsWith('recording-')) word = 'Recording';
  else if (inWeekFolder && name.startsWith('talk-')) word = 'Talk';
  else if (imported) word = 'Imported';
  else if (artifact) word = artifactWords[fm.kind!]!;
  else if (inWeekFolder && name === 'notes.md')
    word = stream === 'tutorial' ? 'Tutorial notes' : 'Lecture notes';
  else if (inWeekFolder && sessionWords[name]) word = sessionWords[name]!;
  else if (location === 'revision')
    word = /^##\s+(cards|flashcards)/im.test(body) ? 'Flashcards' : 'Study set';
  else if (meetingFolder) word = 'Meeting';
  else if (location === 'chats') word = 'Chat';
  else if (location === 'memory') word = 'Memory';
  else if (location === 'vessa') word = 'Vessa';
  else if (location === 'inbox') word = 'Capture';
  else word = 'Note';
  const kind = word;
  const durationS = recording?.durationS ?? null;
  if (recording && durationS !== null && durationS >= 60) word = `${word} ${Math.round(durationS / 60)} min`;
  let shelf: Shelf;
  const stem = segs[segs.length - 1]!.replace(/\.md$/i, '').toUpperCase();
  if (location === 'inbox') shelf = 'captures';
  else if (location === 'vessa' || location === 'chats' || location === 'memory' || (artifact && !unit))
    shelf = 'vessa';
  else if (unit) shelf = 'unit';
  else if (meetingFolder || (meeting && location !== 'recordings-root')) shelf = 'meetings';
  else if (
    pinned ||
    (location === 'root' && ['README', 'CLAUDE', 'AGENTS', 'INDEX'].includes(stem)) ||
    location === 'own'
  )
    shelf = 'everything';
  else shelf = 'sort';
  let part: Part | null = null;
  if (unit) {
    if (imported) part = 'imported';
    else if (location === 'revision') part = 'revision';
    else if (location === 'meetings' || meeting) part = 'meetings';
    else if (location === 'notes') part = 'notes';
  }
  const talk = /^talk-(\d{4})-(\d{2})-(\d{2})-(\d{2})(\d{2})/.exec(name);
  const edited = note.mtime * 1000;
  const date =
    parseStart(recording?.started ?? null) ??
    (talk ? new Date(+talk[1]!, +talk[2]! - 1, +talk[3]!, +talk[4]!, +talk[5]!).getTime() : null) ??
    (edited > 0 ? edited : (parseStart(fm.created ?? null) ?? 0));
  const snippetSource = recording ? recording.summary || recording.lines[0]?.text || '' : body;
  return {
    path,
    title: note.title,
    tags: note.tags,
    shelf,
    location,
    unit,
    week,
    part,
    stream,
    kind,
    word,
    date,
    edited,
    snippet: snippetOf(snippetSource, note.title),
    recording,
    meeting,
    audio: Boolean(recording?.recording),
    durationS,
    ai,
    artifact,
    pinned,
    imported,
    size: note.text.length,
  };
}
