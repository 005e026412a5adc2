// "Sort my notes": where each note with no unit would go, the moves themselves, and the undo log
// written before anything moves.
import { VaultError } from '../errors';
import { basename, numberedPath } from '../paths';
import { readOwnJson, vaultFileExists, writeOwnJson, moveVaultFile } from '../writes';
import { ensureUnitLayout } from '../workspaces';
import { importTreatments, safeFileName, safeFolderPath } from '../import/filter';
import { guessFromPath, placeEntry, unitCodesIn } from '../import/place';
import { splitFrontmatter } from '../frontmatter';
import type { LibraryNote } from './model';

export interface StudentUnit {
  code: string;
  name?: string;
}

/** The one unit a text names: by its code, else by the words of its name. */
export function unitMentioned(text: string, units: readonly StudentUnit[]): string | null {
  const found = new Set<string>();
  for (const u of units) {
    const m = /^([A-Za-z]{4})(\d{4})$/.exec(u.code);
    const pattern = m
      ? new RegExp(`(?<![\\p{L}\\p{N}])${m[1]}[ -]?${m[2]}(?![\\p{L}\\p{N}])`, 'iu')
      : new RegExp(`(?<![\\p{L}\\p{N}])${u.code}(?![\\p{L}\\p{N}])`, 'u');
    if (pattern.test(text)) found.add(u.code);
  }
  if (found.size === 1) return [...found][0]!;
  if (found.size > 1) return null;
  const lower = text.toLowerCase();
  const byName = units.filter((u) => {
    const words = (u.name ?? '')
      .toLowerCase()
      .split(/[^\p{L}\p{N}]+/u)
      .filter((w) => w.length > 2);
    return (
      words.length > 0 &&
      words.every((w) => new RegExp(`(?<![\\p{L}\\p{N}])${w}(?![\\p{L}\\p{N}])`, 'u').test(lower))
    );
  });
  return byName.length === 1 ? byName[0]!.code : null;
}

export interface SortProposal {
  from: string;
  title: string;
  unit: string | null;
  to: string | null;
  why: string;
  strong: boolean;
  stays?: boolean;
}

export interface SortContext {
  units: readonly StudentUnit[] | null;
  texts: ReadonlyMap<string, string>;
  /** Paths that exist in the notes folder, for free names. */
  taken: ReadonlySet<string>;
  summarising?: { path: string; text: string } | null;
  quickNotePaths?: ReadonlySet<string>;
}

const naturally = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

function freeName(path: string, taken: Set<string>): string {
  if (!taken.has(path.toLowerCase())) return path;
  for (let n = 2; n <= 999; n++) {
    const candidate = numberedPath(path, n);
    if (!taken.has(candidate.toLowerCase())) return candidate;
  }
  throw new VaultError('There are already 999 notes with that name in that folder');
}

const strippedPrefix = (path: string) => path.replace(/^(?:Notes\/Imported\/|Notes\/|Recordings\/)/i, '');

/** Proposals for every unpinned note on the To sort shelf, in natural path order. */
export function sortProposals(notes: readonly LibraryNote[], ctx: SortContext): SortProposal[] {
  const taken = new Set([...ctx.taken].map((p) => p.toLowerCase()));
  const out: SortProposal[] = [];
  const toSort = notes
    .filter((n) => n.shelf === 'sort' && !n.pinned)
    .sort((a, b) => naturally.compare(a.path, b.path));
  for (const note of toSort) {
    const base = { from: note.path, title: note.title };
    if (ctx.summarising?.path === note.path) {
      out.push({ ...base, unit: null, to: null, why: ctx.summarising.text, strong: false, stays: true });
      continue;
    }
    if (ctx.quickNotePaths?.has(note.path.toLowerCase())) {
      out.push({
        ...base,
        unit: null,
        to: null,
        why: 'Study keeps this note by its path, so it stays. Give it a unit there.',
        strong: false,
        stays: true,
      });
      continue;
    }
    if (ctx.units === null) {
      out.push({ ...base, unit: null, to: null, why: 'Your units have not loaded yet', strong: false });
      continue;
    }
    const codes = ctx.units.map((u) => u.code);
    const text = ctx.texts.get(note.path) ?? '';
    const { body, frontmatter } = splitFrontmatter(text);
    if (note.recording || /^kind\s*:\s*recording\s*$/m.test(frontmatter)) {
      out.push(recordingProposal(note, ctx.units, taken));
      continue;
    }
    const rest = strippedPrefix(note.path);
    const known = { units: codes };
    const safe = {
      path: rest,
      treatment: importTreatments.md!,
      safeName: safeFileName(basename(rest)),
      safeFolders: safeFolderPath(rest.split('/').slice(0, -1)),
    };
    const placed = placeEntry(safe, known, {}, {}, body.slice(0, 2000));
    let unit: string | null = placed.state === 'unit' ? placed.unit : null;
    let why = '';
    let strong = false;
    if (unit) {
      why = `Unit ${placed.why}`;
      strong = placed.why !== 'from the text';
    } else {
      const tagged = note.tags
        .map((t) => t.replace(/^#/, '').toUpperCase())
        .filter((t, i, all) => codes.some((c) => c.toUpperCase() === t) && all.indexOf(t) === i);
      if (tagged.length === 1) {
        unit = codes.find((c) => c.toUpperCase() === tagged[0])!;
        why = 'Unit from its tags';
        strong = true;
      } else {
        const mentioned = unitMentioned(`${note.title}\n${body.slice(0, 800)}`, ctx.units);
        if (mentioned) {
          unit = mentioned;
          why = 'Unit from what it is about';
        }
      }
    }
    if (!unit) {
      const named = new Set(
        unitCodesIn(`${note.path}\n${body}`).filter((c) => codes.some((u) => u.toUpperCase() === c)),
      );
      out.push({
        ...base,
        unit: null,
        to: null,
        why: named.size >= 2 ? 'It names more than one of your units' : 'No unit of yours is named in it',
        strong: false,
      });
      continue;
    }
    let to: string;
    if (note.imported) {
      const again = placeEntry(safe, known, { unit }, {}, null);
      if (again.inWeek) why += ', week from the path';
      to = `${again.dir}/${again.name}`;
    } else {
      const guess = guessFromPath(rest, known);
      const folders = rest.split('/');
      const below =
        guess.unit === unit && guess.unitAt < folders.length - 1 ? folders.slice(guess.unitAt + 1) : folders;
      to = `${unit}/Notes/${below.join('/')}`;
    }
    to = freeName(to, taken);
    taken.add(to.toLowerCase());
    out.push({ ...base, unit, to, why, strong });
  }
  return out;
}

function recordingProposal(
  note: LibraryNote,
  units: readonly StudentUnit[],
  taken: Set<string>,
): SortProposal {
  const base = { from: note.path, title: note.title };
  const rec = note.recording;
  if (!rec)
    return { ...base, unit: null, to: null, why: "Can't tell what kind of recording this is", strong: false };
  const said = [rec.title, rec.summary, ...rec.lines.slice(0, 30).map((l) => l.text)]
    .join('\n')
    .slice(0, 2000);
  const unit = unitMentioned(said, units);
  if (!unit) return { ...base, unit: null, to: null, why: 'No unit of yours is named in it', strong: false };
  const to = freeName(`${unit}/Notes/${basename(note.path)}`, taken);
  taken.add(to.toLowerCase());
  return { ...base, unit, to, why: 'Unit from what was said', strong: true };
}

export interface SortMove {
  from: string;
  to: string;
}

export interface LoggedSort {
  id: string;
  at: string;
  moves: SortMove[];
  pending?: boolean;
}

const logName = 'sort-log.json';
const keptSorts = 20;

function validMove(m: unknown): m is SortMove {
  return !!m && typeof (m as SortMove).from === 'string' && typeof (m as SortMove).to === 'string';
}

export async function readSortLog(): Promise<LoggedSort[]> {
  const text = await readOwnJson(logName);
  if (!text) return [];
  try {
    const data = JSON.parse(text) as { sorts?: unknown };
    if (!Array.isArray(data.sorts)) return [];
    return data.sorts.filter(
      (s): s is LoggedSort =>
        !!s &&
        typeof s.id === 'string' &&
        typeof s.at === 'string' &&
        Array.isArray(s.moves) &&
        s.moves.every(validMove),
    );
  } catch {
    return [];
  }
}

async function writeSortLog(sorts: LoggedSort[]): Promise<void> {
  const kept = sorts.slice(-keptSorts);
  await writeOwnJson(logName, `${JSON.stringify({ v: 1, sorts: kept }, null, 2)}\n`);
}

const importNoteOf = /^(.*\.(docx|pdf|pptx|txt|key|pages|xlsx|numbers|rtf|csv|png|jpg|jpeg|heic|gif))\.md$/i;

/** The moves of a sort: a note read from a document takes its document with it. */
export async function planMoves(
  picked: readonly SortProposal[],
  taken: ReadonlySet<string>,
): Promise<SortMove[]> {
  const used = new Set([...taken].map((p) => p.toLowerCase()));
  const moves: SortMove[] = [];
  for (const p of picked) {
    if (!p.to) continue;
    const doc = importNoteOf.exec(p.from);
    if (doc && (await vaultFileExists(doc[1]!))) {
      let n = 1;
      let to = p.to;
      const fresh = (path: string) =>
        !used.has(path.toLowerCase()) || path.toLowerCase() === p.to!.toLowerCase();
      while (!(fresh(to) && !used.has(to.replace(/\.md$/i, '').toLowerCase())) && n < 999) {
        n += 1;
        to = numberedPath(p.to.replace(/\.md$/i, ''), n) + '.md';
      }
      used.add(to.toLowerCase());
      used.add(to.replace(/\.md$/i, '').toLowerCase());
      moves.push({ from: p.from, to });
      moves.push({ from: doc[1]!, to: to.replace(/\.md$/i, '') });
    } else {
      used.add(p.to.toLowerCase());
      moves.push({ from: p.from, to: p.to });
    }
  }
  return moves;
}

export const undoSaveFailedText = 'Lumora could not save the undo list, so nothing was moved.';

export interface SortResult {
  moved: SortMove[];
  failures: string[];
  notesMoved: number;
}

/** Runs a sort: the log entry is written as pending first, so a sort cut off can still be undone. */
export async function runSort(moves: readonly SortMove[], now = new Date()): Promise<SortResult> {
  const sorts = await readSortLog();
  const entry: LoggedSort = {
    id: `sort-${now.getTime().toString(36)}`,
    at: now.toISOString(),
    moves: [...moves],
    pending: true,
  };
  try {
    await writeSortLog([...sorts, entry]);
  } catch {
    throw new VaultError(undoSaveFailedText);
  }
  const moved: SortMove[] = [];
  const failures: string[] = [];
  for (const m of moves) {
    const unit = m.to.split('/')[0];
    try {
      if (unit) await ensureUnitLayout(unit).catch(() => undefined);
      const done = await moveVaultFile(m.from, m.to);
      moved.push({ from: m.from, to: done.path });
    } catch (error) {
      failures.push(error instanceof Error ? error.message : 'That did not move');
    }
  }
  const rest = sorts.filter((s) => s.id !== entry.id);
  await writeSortLog(moved.length > 0 ? [...rest, { id: entry.id, at: entry.at, moves: moved }] : rest).catch(
    () => undefined,
  );
  return { moved, failures, notesMoved: moved.filter((m) => /\.md$/i.test(m.to)).length };
}

export interface UndoResult {
  back: number;
  movedSince: number;
  failed: number;
}

/**
 * Puts the last logged sort back, newest move first. A sort still marked pending was cut off: its
 * planned moves whose destination exists are the ones that were made.
 */
export async function undoLastSort(): Promise<UndoResult> {
  const sorts = await readSortLog();
  const last = sorts[sorts.length - 1];
  if (!last) return { back: 0, movedSince: 0, failed: 0 };
  let back = 0;
  let movedSince = 0;
  const kept: SortMove[] = [];
  for (const m of [...last.moves].reverse()) {
    if (!(await vaultFileExists(m.to))) {
      if (!last.pending) movedSince += /\.md$/i.test(m.to) ? 1 : 0;
      continue;
    }
    try {
      await moveVaultFile(m.to, m.from);
      if (/\.md$/i.test(m.to)) back += 1;
    } catch {
      kept.unshift(m);
    }
  }
  const rest = sorts.slice(0, -1);
  await writeSortLog(kept.length > 0 ? [...rest, { id: last.id, at: last.at, moves: kept }] : rest);
  return { back, movedSince, failed: kept.filter((m) => /\.md$/i.test(m.to)).length };
}
