// Revision coverage: each teaching week of a unit scored on what the student has (own notes, a
// tutorial attempt and its review, flashcards) against what the learning platform holds.
import type { WeekCardCount } from './weekCards';
import { isTutorialItem, shortWeekLabel, weekLabel, type WeekNote } from './weekNotes';

export type CoverageStatus = 'covered' | 'thin' | 'missing';

export const coverageLabels: Record<CoverageStatus, string> = {
  covered: 'Covered',
  thin: 'Thin',
  missing: 'Missing',
};

export type GapKind = 'notes' | 'tutorial' | 'practice' | 'flagged' | 'cards';

/** What to do about each kind of gap. */
export const gapLabels: Record<GapKind, string> = {
  notes: 'Write up the lecture',
  tutorial: 'Work the tutorial',
  practice: 'Redo what you got wrong',
  flagged: 'Flagged for revision',
  cards: 'Make flashcards',
};

export interface MaterialItem {
  type: string;
  title: string;
  /** The platform file of a file item. */
  fileId?: string | null;
}

export interface CoverageFacts {
  ownWords: number;
  attempt: boolean;
  review: boolean;
  flagged: boolean;
  cards: number;
  wrong: number;
  tutorialItems: number;
}

export interface CoverageRow extends CoverageFacts {
  week: number;
  label: string;
  items: MaterialItem[];
  lectureItems: number;
  aiFiles: number;
  cardsDue: number;
  score: number;
  status: CoverageStatus;
  missing: string[];
}

export interface Gap {
  week: number;
  label: string;
  kind: GapKind;
  detail: string;
  severity: number;
}

const enoughWords = 120;

export function coverageScore(f: CoverageFacts): {
  score: number;
  status: CoverageStatus;
  missing: string[];
} {
  const score =
    (f.ownWords >= enoughWords ? 2 : f.ownWords > 0 ? 1 : 0) + (f.attempt ? 1 : 0) + (f.cards > 0 ? 1 : 0);
  const missing: string[] = [];
  if (f.ownWords === 0) missing.push('No notes of your own');
  else if (f.ownWords < enoughWords) missing.push(`Notes are ${f.ownWords} words`);
  if (!f.attempt && f.tutorialItems > 0) missing.push('Tutorial not attempted');
  if (f.attempt && !f.review) missing.push('No review of the attempt');
  if (f.cards === 0) missing.push('No flashcards');
  if (f.wrong > 0) missing.push(`${f.wrong} answered wrong`);
  if (f.flagged) missing.push('Flagged for revision');
  return { score, status: score >= 3 ? 'covered' : score >= 1 ? 'thin' : 'missing', missing };
}

/** One row per week that has platform items or notes, in week order. */
export function weekCoverage(input: {
  /** The unit's platform items by teaching week. */
  materials: ReadonlyMap<number, readonly MaterialItem[]>;
  notes: readonly WeekNote[];
  cards: ReadonlyMap<number, WeekCardCount>;
  wrong?: ReadonlyMap<number, number>;
}): CoverageRow[] {
  const weeks = new Set<number>();
  for (const [week, items] of input.materials) if (items.some((i) => i.type !== 'SubHeader')) weeks.add(week);
  for (const n of input.notes) weeks.add(n.week);
  return [...weeks]
    .sort((a, b) => a - b)
    .map((week) => {
      const items = (input.materials.get(week) ?? []).filter((i) => i.type !== 'SubHeader');
      const notes = input.notes.filter((n) => n.week === week && n.file !== 'cards');
      const own = notes.filter((n) => !n.ai);
      const cards = input.cards.get(week) ?? { total: 0, due: 0, wrong: 0 };
      const tutorialItems = items.filter((i) => isTutorialItem(i.title)).length;
      const facts: CoverageFacts = {
        ownWords: own
          .filter((n) => n.kind === 'lecture' && (n.file === 'notes' || n.file === 'other'))
          .reduce((sum, n) => sum + n.words, 0),
        attempt: own.some((n) => n.file === 'attempt' && n.words > 0),
        review: own.some((n) => n.file === 'review' && n.words > 0),
        flagged: notes.some((n) => n.flagged),
        cards: cards.total,
        wrong: cards.wrong + (input.wrong?.get(week) ?? 0),
        tutorialItems,
      };
      return {
        week,
        label: shortWeekLabel(week),
        items,
        lectureItems: items.length - tutorialItems,
        aiFiles: notes.length - own.length,
        cardsDue: cards.due,
        ...facts,
        ...coverageScore(facts),
      };
    });
}

export interface CoverageSummary {
  weeks: number;
  covered: number;
  thin: number;
  missing: number;
  percent: number;
  cardsDue: number;
  worst: CoverageRow | null;
}

export function coverageSummary(rows: readonly CoverageRow[]): CoverageSummary {
  const count = (s: CoverageStatus) => rows.filter((r) => r.status === s).length;
  const covered = count('covered');
  const thin = count('thin');
  const worst = [...rows]
    .sort((a, b) => a.score - b.score || a.week - b.week)
    .find((r) => r.status !== 'covered');
  return {
    weeks: rows.length,
    covered,
    thin,
    missing: count('missing'),
    percent: rows.length ? Math.round(((covered + thin / 2) / rows.length) * 100) : 0,
    cardsDue: rows.reduce((sum, r) => sum + r.cardsDue, 0),
    worst: worst ?? null,
  };
}

/** The weeks' gaps, most severe first, then by week. */
export function coverageGaps(rows: readonly CoverageRow[]): Gap[] {
  const gaps: Gap[] = [];
  for (const r of rows) {
    const gap = (kind: GapKind, detail: string, severity: number) =>
      gaps.push({ week: r.week, label: weekLabel(r.week), kind, detail, severity });
    if (r.ownWords === 0) {
      gap(
        'notes',
        r.items.length > 0 ? `${r.items.length} items on Canvas, nothing written` : 'Nothing written',
        50,
      );
    } else if (r.ownWords < enoughWords) gap('notes', `Notes are ${r.ownWords} words`, 40);
    if (!r.attempt && r.tutorialItems > 0) {
      gap(
        'tutorial',
        `${r.tutorialItems} tutorial ${r.tutorialItems === 1 ? 'item' : 'items'}, no attempt`,
        25,
      );
    }
    if (r.flagged) gap('flagged', 'Flagged for revision in your review', 15);
    if (r.wrong > 0) gap('practice', `${r.wrong} answered wrong`, 20 + Math.min(r.wrong, 10));
    if (r.cards === 0 && r.ownWords > 0) gap('cards', 'No flashcards yet', 10);
  }
  return gaps.sort((a, b) => b.severity - a.severity || a.week - b.week);
}

export type RevisionStep = { kind: 'cards'; label: string } | { kind: 'week'; label: string; week: number };

export function nextRevisionStep(cardsDue: number, gaps: readonly Gap[]): RevisionStep | null {
  if (cardsDue > 0)
    return { kind: 'cards', label: `Review ${cardsDue} ${cardsDue === 1 ? 'card' : 'cards'}` };
  const first = gaps[0];
  return first ? { kind: 'week', label: `Open week ${first.week}`, week: first.week } : null;
}
