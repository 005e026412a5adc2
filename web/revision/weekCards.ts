// The older per-week card notes (`cards.md` in a lecture or tutorial week folder) and the
// schedules written into them as comments. Those schedules are read, never written.
import { listNotes, readNote } from '../notes';
import { splitFrontmatter, splitLines } from '../notes/frontmatter';
import { isDayText, isDue, newSchedule, type CardSchedule } from './schedule';
import { isNotReadyError } from '../notes/workspaces/ready';
import { weekNotePath, type WeekKind } from './weekNotes';

export interface WeekCard {
  /** The note path, "#" and the section number counted from 1. */
  id: string;
  path: string;
  unit: string;
  week: number;
  kind: WeekKind;
  front: string;
  back: string;
  /** The schedule its marker carries, or null when it has none. */
  marker: CardSchedule | null;
}

const markerPattern = /<!--\s*lumora-sr\s([^>]*?)-->/;

const finite = (v: string | undefined): number | null => {
  if (v === undefined || v.trim() === '') return null;
  const n = Number(v);
  return Number.isFinite(n) ? n : null;
};

/** The schedule of a marker line, or null when the line holds no marker. */
export function parseScheduleMarker(line: string, day: string): CardSchedule | null {
  const m = markerPattern.exec(line) ?? /<!--\s*lumora-sr\s*-->/.exec(line);
  if (!m) return null;
  const fields = new Map<string, string>();
  for (const pair of (m[1] ?? '').split(/\s+/)) {
    const eq = pair.indexOf('=');
    if (eq > 0) fields.set(pair.slice(0, eq), pair.slice(eq + 1));
  }
  const at = (name: string, fallback: number, least: number) =>
    Math.max(least, finite(fields.get(name)) ?? fallback);
  const due = fields.get('due');
  const grade = finite(fields.get('grade'));
  return {
    due: isDayText(due) ? due : day,
    interval: at('interval', 0, 0),
    ease: at('ease', 2.5, 1.3),
    reps: at('reps', 0, 0),
    lapses: at('lapses', 0, 0),
    lastGrade: grade !== null && Number.isInteger(grade) && grade >= 0 && grade <= 5 ? grade : null,
  };
}

export interface WeekCardsPlace {
  path: string;
  unit: string;
  week: number;
  kind: WeekKind;
}

export function parseWeekCards(text: string, place: WeekCardsPlace, day: string): WeekCard[] {
  const { body } = splitFrontmatter(text);
  const pieces: string[][] = [];
  for (const line of splitLines(body)) {
    const cut = /^##[ \t]+(.*)$/.exec(line);
    if (cut) pieces.push([cut[1]]);
    else if (pieces.length > 0) pieces[pieces.length - 1].push(line);
  }
  const cards: WeekCard[] = [];
  pieces.forEach(([head, ...rest], i) => {
    const front = head.trim();
    let marker: CardSchedule | null = null;
    const kept: string[] = [];
    for (const line of rest) {
      const s = parseScheduleMarker(line, day);
      if (s) marker = s;
      else kept.push(line);
    }
    const back = kept.join('\n').trim();
    if (!front || !back) return;
    cards.push({ id: `${place.path}#${i + 1}`, ...place, front, back, marker });
  });
  return cards;
}

/** The week cards of every unit, or of one: an empty list while there is no notes folder. */
export async function readWeekCards(unit: string | null, day: string): Promise<WeekCard[]> {
  let paths: string[];
  try {
    paths = (await listNotes()).notes.map((n) => n.path);
  } catch (e) {
    if (isNotReadyError(e)) return [];
    throw e;
  }
  const wanted = unit?.toUpperCase() ?? null;
  const out: WeekCard[] = [];
  for (const path of paths) {
    if (!/\/cards\.md$/i.test(path)) continue;
    const place = weekNotePath(path);
    if (!place || (wanted !== null && place.unit.toUpperCase() !== wanted)) continue;
    let text: string;
    try {
      text = (await readNote(path)).content;
    } catch {
      continue;
    }
    out.push(...parseWeekCards(text, { path, unit: place.unit, week: place.week, kind: place.kind }, day));
  }
  return out;
}

export interface WeekCardCount {
  total: number;
  due: number;
  /** Cards whose last grade was below 3. */
  wrong: number;
}

/** Cards per teaching week, with how many are due on the day and how many were last failed. */
export function weeklyCardCounts(
  cards: readonly { week: number | null; sched: CardSchedule }[],
  day: string,
): Map<number, WeekCardCount> {
  const out = new Map<number, WeekCardCount>();
  for (const { week, sched } of cards) {
    if (week === null) continue;
    const c = out.get(week) ?? { total: 0, due: 0, wrong: 0 };
    c.total += 1;
    if (isDue(sched, day)) c.due += 1;
    if (sched.lastGrade !== null && sched.lastGrade < 3) c.wrong += 1;
    out.set(week, c);
  }
  return out;
}

/** A week card's schedule when nothing is stored for it. */
export const weekCardSchedule = (card: WeekCard, day: string): CardSchedule =>
  card.marker ?? newSchedule(day);
