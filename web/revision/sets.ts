// Study sets in the notes folder: finding a free name, saving, listing, deleting, and filing cards
// kept from elsewhere into a unit's sets.
import {
  checkNotePath,
  deleteNote,
  listNotes,
  noteExists,
  readNote,
  VaultError,
  writeNoteAtomic,
} from '../notes';
import { splitFrontmatter } from '../notes/frontmatter';
import { unitFolder } from '../notes/workspaces/naming';
import { isUnitCode, isUnitCodeStrict } from '../shell/paths';
import { invalidateCardSources } from './cardCache';
import { collapse } from './keys';
import { isNotReadyError } from '../notes/workspaces/ready';
import {
  cleanHead,
  isSetPath,
  parseStudySet,
  sortSets,
  sourceName,
  studySetMarkdown,
  type StudyCard,
  type StudySet,
} from './studySet';
import { readWeekNote, weekLabel, wordCount } from './weekNotes';

/** The notes folder's slug of a title: ASCII, lower case, hyphens, at most 60 characters. */
export function slugify(title: string, day: string): string {
  const slug = title
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/['’‘]/g, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 60)
    .replace(/-+$/, '');
  return slug || `note-${day}`;
}

export const notASetText = 'That note is not one of your study sets';

/**
 * A path built from a unit code and a name, as the notes folder's path rules accept it. The unit
 * has to be a code, so no unit read from a hand-edited note can point outside its folder.
 */
function builtPath(unit: string | null, name: string): string {
  let folder = 'Revise';
  if (unit !== null && unit.trim() !== '') {
    const code = unit.trim();
    if (!isUnitCode(code))
      throw new VaultError(`Study sets are filed under a unit code, not ${JSON.stringify(unit)}`);
    folder = `${unitFolder(code.toUpperCase())}/Revise`;
  }
  const path = `${folder}/${name}`;
  if (checkNotePath(path, 'markdown') !== path)
    throw new VaultError('That note path is not inside your notes folder');
  return path;
}

/** A study set's own path, checked: inside the notes folder and in a `Revise` folder. */
function setPath(path: string): string {
  const rel = checkNotePath(path, 'markdown');
  if (!isSetPath(rel)) throw new VaultError(notASetText);
  return rel;
}

const maxNumbered = 999;

export async function freeSetPath(
  unit: string | null,
  title: string,
  exists: (path: string) => Promise<boolean>,
  day: string,
): Promise<string> {
  const name = slugify(title.trim() || 'Untitled set', day);
  for (let n = 1; n <= maxNumbered; n++) {
    const path = builtPath(unit, `${n === 1 ? name : `${name}-${n}`}.md`);
    if (!(await exists(path))) return path;
  }
  throw new VaultError(`There are already ${maxNumbered} sets called ${name} in that folder`);
}

/**
 * Writes the set and answers it as it now reads back from its note, so the fronts its cards are
 * keyed by are the fronts every later reading gives.
 */
export async function saveStudySet(set: StudySet, day: string): Promise<StudySet> {
  const path = set.path ? setPath(set.path) : await freeSetPath(set.unit, set.title, noteExists, day);
  const created = set.created || day;
  const text = studySetMarkdown({ ...set, created }, day);
  const written = (await writeNoteAtomic(path, text)).path;
  invalidateCardSources();
  return parseStudySet(text, written);
}

export async function deleteStudySet(path: string): Promise<void> {
  await deleteNote(setPath(path));
  invalidateCardSources();
}

/** Every study set, or those of the given units, newest first; none while there is no notes folder. */
export async function listStudySets(units: readonly string[] | null = null): Promise<StudySet[]> {
  let paths: string[];
  try {
    paths = (await listNotes()).notes.map((n) => n.path).filter(isSetPath);
  } catch (e) {
    if (isNotReadyError(e)) return [];
    throw e;
  }
  const wanted = units ? new Set(units.map((u) => u.toUpperCase())) : null;
  const sets: StudySet[] = [];
  for (const path of paths) {
    let text: string;
    try {
      text = (await readNote(path)).content;
    } catch {
      continue;
    }
    const set = parseStudySet(text, path);
    if (wanted && !(set.unit && wanted.has(set.unit.toUpperCase()))) continue;
    sets.push(set);
  }
  return sortSets(sets);
}

export interface FileCardsTarget {
  unit: unknown;
  week: unknown;
  stream?: string | null;
  source?: string | null;
}

const sameFront = (front: string) => cleanHead(front).toLowerCase();

/** Files cards kept from the assistant or a spoken explanation into the unit's sets; answers the path. */
export async function fileCards(
  where: FileCardsTarget,
  cards: readonly StudyCard[],
  day: string,
): Promise<string> {
  const unit = typeof where.unit === 'string' ? where.unit.trim().toUpperCase() : '';
  if (!isUnitCodeStrict(unit)) {
    throw new Error(`Cards need a unit code to be filed under, not ${JSON.stringify(where.unit ?? null)}`);
  }
  const week = where.week ?? null;
  if (week !== null && !(typeof week === 'number' && Number.isInteger(week) && week >= 1 && week <= 13)) {
    throw new Error('Cards can only be filed under teaching weeks 1 to 13');
  }
  const source = collapse(where.source ?? '') || 'Lumora';

  const clean = (known: readonly StudyCard[]) => {
    const seen = new Set(known.map((c) => sameFront(c.front)));
    const out: StudyCard[] = [];
    for (const c of cards) {
      const front = cleanHead(c.front);
      const back = c.back.trim();
      if (!front || !back || seen.has(front.toLowerCase())) continue;
      seen.add(front.toLowerCase());
      out.push({ front, back });
    }
    return out;
  };
  const fresh = (title: string, path: string | null, kept: StudyCard[]): StudySet => ({
    path,
    unit,
    title,
    summary: '',
    cards: kept,
    questions: [],
    ai: true,
    created: day,
    sources: [source],
  });

  let saved: StudySet;
  if (week === null) {
    const kept = clean([]);
    if (kept.length === 0) throw new Error('There were no cards to file');
    saved = await saveStudySet(fresh(source, null, kept), day);
  } else {
    const stream = (where.stream ?? '').trim().toLowerCase();
    const label = weekLabel(week);
    const path = builtPath(unit, `${label}${/^[a-z]{1,20}$/.test(stream) ? ` ${stream}` : ''}.md`);
    const existing = (await noteExists(path)) ? parseStudySet((await readNote(path)).content, path) : null;
    const kept = clean(existing?.cards ?? []);
    if (kept.length === 0) {
      if (!existing) throw new Error('There were no cards to file');
      return path;
    }
    const next: StudySet = existing
      ? {
          ...existing,
          cards: [...existing.cards, ...kept],
          ai: true,
          sources: existing.sources.some((s) => sourceName(s) === sourceName(source))
            ? existing.sources
            : [...existing.sources, source],
        }
      : fresh(label, path, kept);
    saved = await saveStudySet(next, day);
  }
  return saved.path!;
}

/** The same service under the name the assistant's flashcards know it by. */
export const cardScheduleStore = fileCards;

export interface UnitWeekNote {
  week: number;
  name: string;
  path: string;
  text: string;
}

/** The student's own notes of a unit's week folders, cards notes aside, by week and path. */
export async function readUnitWeekNotes(unit: string): Promise<UnitWeekNote[]> {
  let paths: string[];
  try {
    paths = (await listNotes()).notes.map((n) => n.path);
  } catch (e) {
    if (isNotReadyError(e)) return [];
    throw e;
  }
  const wanted = unit.toUpperCase();
  const out: UnitWeekNote[] = [];
  for (const path of paths) {
    let text: string;
    const place = readWeekNote(path, '');
    if (!place || place.unit.toUpperCase() !== wanted || place.file === 'cards') continue;
    try {
      text = (await readNote(path)).content;
    } catch {
      continue;
    }
    const note = readWeekNote(path, text)!;
    if (note.ai || note.words === 0) continue;
    out.push({
      week: note.week,
      name: `${weekLabel(note.week)} ${note.kind} ${note.file}`,
      path: note.path,
      text,
    });
  }
  return out.sort((a, b) => a.week - b.week || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

/** The words of each week's notes. */
export function wordsByWeek(notes: readonly UnitWeekNote[]): Map<number, number> {
  const out = new Map<number, number>();
  for (const n of notes) out.set(n.week, (out.get(n.week) ?? 0) + wordCount(splitFrontmatter(n.text).body));
  return out;
}

/** The notes of weeks from..to, newest week first, at most 12. */
export function notesInWeekRange(
  notes: readonly UnitWeekNote[],
  range: { from: number; to: number },
): { name: string; text: string }[] {
  return notes
    .filter((n) => n.week >= range.from && n.week <= range.to)
    .sort((a, b) => b.week - a.week || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0))
    .slice(0, 12)
    .map(({ name, text }) => ({ name, text }));
}
