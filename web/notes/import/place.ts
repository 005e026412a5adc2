// Where each listed file goes: its unit, week and stream guessed from its path and text, and the
// student's choices over them.
import { sanitiseSegment, weekFolder } from '../workspaces/naming';
import { importLimits, type ImportEntry, type Treatment } from './filter';

/** Every unit code standing as a word in a text, upper-cased, each once. */
export function unitCodesIn(text: string): string[] {
  const found: string[] = [];
  for (const m of text.matchAll(/(?<![\p{L}\p{N}])(?:\p{L}{4}\d{4}|\d{5})(?!\d)/gu)) {
    const code = m[0].toUpperCase();
    if (!found.includes(code)) found.push(code);
  }
  return found;
}

export interface KnownUnits {
  /** The student's unit codes in their own form. */
  units: readonly string[];
  /** Codes the student accepted in this import. */
  accepted?: readonly string[];
}

/** The code in the student's own form when it is known; with no units at any code with a letter. */
function knownCode(code: string, known: KnownUnits): string | null {
  const all = [...known.units, ...(known.accepted ?? [])];
  if (known.units.length === 0 && /[A-Z]/.test(code)) return code;
  return all.find((u) => u.toUpperCase() === code) ?? null;
}

export type AskReason = 'several' | 'unknown' | 'none';

export interface PathGuess {
  unit: string | null;
  /** Index of the segment that named the unit; the file name's is the last. */
  unitAt: number;
  ask: { reason: AskReason; found: string[]; suggest: string | null } | null;
  week: number | null;
  stream: 'lecture' | 'tutorial' | null;
}

const weekWords = /(?<!\p{L})(?:weeks?|wk|w)[\s._-]*0*(\d{1,2})(?!\d)/u;
const otherWeekWords =
  /(?<!\p{L})(?:lectures?|lecs?|tutorials?|tuts?|labs?|workshops?|modules?|topics?)[\s._-]*0*(\d{1,2})(?!\d)/u;
const tutorialWords = /\b(?:tutorials?|tuts?|labs?|workshops?)\b/;
const lectureWords = /\b(?:lectures?|lecs?)\b/;

/** The segments of an entry's path with its file name stripped of the extension. */
function segmentsOf(path: string): string[] {
  const segments = path.split('/').filter((s) => s !== '');
  const last = segments.length - 1;
  const dot = segments[last]!.lastIndexOf('.');
  if (dot > 0) segments[last] = segments[last]!.slice(0, dot);
  return segments;
}

export function guessFromPath(path: string, known: KnownUnits): PathGuess {
  const segments = segmentsOf(path);
  const knownAt = new Map<string, number>();
  const unknown: string[] = [];
  segments.forEach((segment, i) => {
    for (const code of unitCodesIn(segment)) {
      const own = knownCode(code, known);
      if (own) {
        if (!knownAt.has(own)) knownAt.set(own, i);
      } else if (!unknown.includes(code)) unknown.push(code);
    }
  });
  let unit: string | null = null;
  let unitAt = -1;
  let ask: PathGuess['ask'] = null;
  if (knownAt.size === 1) {
    [[unit, unitAt]] = [...knownAt];
  } else if (knownAt.size > 1) {
    ask = { reason: 'several', found: [...knownAt.keys()], suggest: null };
  } else {
    const lettered = unknown.filter((c) => /[A-Z]/.test(c));
    if (lettered.length === 1) ask = { reason: 'unknown', found: lettered, suggest: lettered[0]! };
    else if (lettered.length > 1) ask = { reason: 'several', found: lettered, suggest: null };
    else ask = { reason: 'none', found: [], suggest: null };
  }
  const upward = segments.map((s) => s.toLowerCase()).reverse();
  let week: number | null = null;
  const match = (pattern: RegExp) => {
    for (const s of upward) {
      const m = pattern.exec(s);
      if (m) return Number(m[1]);
    }
    return null;
  };
  const n = match(weekWords) ?? match(otherWeekWords);
  if (n !== null && n >= 1 && n <= 13) week = n;
  let stream: PathGuess['stream'] = null;
  for (const s of upward) {
    const tut = tutorialWords.test(s);
    const lec = lectureWords.test(s);
    if (tut !== lec) {
      stream = tut ? 'tutorial' : 'lecture';
      break;
    }
  }
  return { unit, unitAt, ask, week, stream };
}

/** The student's choices for one entry; `unit` null means "No unit". */
export interface EntryChoice {
  unit?: string | null;
  week?: number | null;
  stream?: 'lecture' | 'tutorial';
}

export interface Preset {
  unit?: string | null;
  week?: number | null;
  stream?: 'lecture' | 'tutorial' | null;
}

export interface Placement {
  state: 'unit' | 'none' | 'ask';
  unit: string | null;
  ask: { reason: AskReason; found: string[]; suggest: string | null } | null;
  why: string;
  week: number | null;
  stream: 'lecture' | 'tutorial';
  treatment: Treatment;
  inWeek: boolean;
  /** The destination folder and name; null for an entry that needs a unit or is refused. */
  dir: string | null;
  name: string | null;
  refused: string | null;
}

export const refusedNameText = 'Lumora will not write a file with that name';

/** The unit named by exactly one known code among the first characters of a text. */
export function unitOfText(text: string, known: KnownUnits): string | null {
  const codes = unitCodesIn(text.slice(0, importLimits.guessChars))
    .map((c) => knownCode(c, known))
    .filter((c): c is string => c !== null);
  const unique = [...new Set(codes)];
  return unique.length === 1 ? unique[0]! : null;
}

export function placeEntry(
  entry: Pick<ImportEntry, 'path' | 'treatment' | 'safeName' | 'safeFolders'>,
  known: KnownUnits,
  choice: EntryChoice = {},
  preset: Preset = {},
  preRead: string | null = null,
): Placement {
  const guess = guessFromPath(entry.path, known);
  const folderCount = entry.path.split('/').filter((s) => s !== '').length - 1;
  let state: Placement['state'] = 'unit';
  let unit: string | null = null;
  let why: string;
  let fromFolder = false;
  const textUnit = preRead === null ? null : unitOfText(preRead, known);
  if (choice.unit === null) {
    state = 'none';
    why = 'no unit, as you chose';
  } else if (choice.unit) {
    unit = choice.unit;
    why = 'the unit you chose';
  } else if (guess.unit) {
    unit = guess.unit;
    fromFolder = guess.unitAt < folderCount;
    why = fromFolder ? 'from the folder name' : 'from the file name';
  } else if (preset.unit) {
    unit = preset.unit;
    why = `added from ${preset.unit}'s page`;
  } else if (textUnit) {
    unit = textUnit;
    why = 'from the text';
  } else {
    state = 'ask';
    const ask = guess.ask!;
    why =
      ask.reason === 'several'
        ? 'names more than one unit'
        : ask.reason === 'unknown'
          ? `${ask.suggest} is not one of your units`
          : 'no unit code in it';
  }
  const week =
    state === 'unit' ? (choice.week !== undefined ? choice.week : (guess.week ?? preset.week ?? null)) : null;
  const stream = choice.stream ?? guess.stream ?? preset.stream ?? 'lecture';
  const placement: Placement = {
    state,
    unit,
    ask: state === 'ask' ? guess.ask : null,
    why,
    week,
    stream,
    treatment: entry.treatment,
    inWeek: false,
    dir: null,
    name: null,
    refused: null,
  };
  if (state === 'ask') return placement;
  if (entry.safeName === null) {
    placement.refused = refusedNameText;
    return placement;
  }
  const unitDir = unit === null ? null : sanitiseSegment(unit, '');
  if (unitDir !== null && week !== null) {
    placement.inWeek = true;
    placement.dir = `${unitDir}/${stream === 'tutorial' ? 'Tutorials' : 'Lectures'}/${weekFolder(week).dir}`;
    placement.name = `Imported - ${entry.safeName}`;
    return placement;
  }
  // Source folders below the one that named the unit are kept; all of them otherwise.
  const sourceFolders = entry.path
    .split('/')
    .filter((s) => s !== '')
    .slice(0, -1);
  const kept = fromFolder ? sourceFolders.slice(guess.unitAt + 1) : sourceFolders;
  const below = entry.safeFolders.slice(Math.max(0, entry.safeFolders.length - kept.length));
  const base = unitDir === null ? 'Notes/Imported' : `${unitDir}/Notes/Imported`;
  placement.dir = [base, ...below.slice(-importLimits.folderLevels)].join('/');
  placement.name = entry.safeName;
  return placement;
}

/** The main path and, for documents whose text is read, the note beside it. */
export function destinationOf(p: Placement, attempt = 1): { main: string; note: string | null } | null {
  if (p.dir === null || p.name === null) return null;
  const numbered = (name: string) => {
    if (attempt <= 1) return name;
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}-${attempt}${name.slice(dot)}` : `${name}-${attempt}`;
  };
  const name = numbered(p.name);
  if (p.treatment === 'text') {
    const dot = name.lastIndexOf('.');
    return { main: `${p.dir}/${dot > 0 ? name.slice(0, dot) : name}.md`, note: null };
  }
  if (p.treatment === 'read') return { main: `${p.dir}/${name}`, note: `${p.dir}/${name}.md` };
  return { main: `${p.dir}/${name}`, note: null };
}
