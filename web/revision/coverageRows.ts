// A unit's coverage rows counted against the whole deck (study sets and week cards) and the
// practice misses the student has just marked.
import { weekCoverage, type CoverageRow } from './coverage';
import type { ReviewEntry } from './deck';
import type { CardSchedule } from './schedule';
import type { UnitCoverage } from './unitCoverage';
import { weeklyCardCounts } from './weekCards';
import type { WeekKind } from './weekNotes';

export interface DeckWeekCard {
  id: string;
  unit: string;
  week: number;
  kind: WeekKind;
  path: string;
  front: string;
  back: string;
  sched: CardSchedule;
}

/** The deck's cards that belong to a unit and a teaching week. */
export function entriesAsWeekCards(entries: readonly ReviewEntry[]): DeckWeekCard[] {
  return entries.flatMap((e) => {
    const unit = e.set.unit;
    if (!unit || e.week === null) return [];
    const path = e.set.path ?? '';
    return [
      {
        id: e.key,
        unit,
        week: e.week,
        kind: /tutorial/i.test(path) ? ('tutorial' as const) : ('lecture' as const),
        path,
        front: e.card.front,
        back: e.card.back,
        sched: e.sched,
      },
    ];
  });
}

export interface ReportedMisses {
  unit: string;
  misses: Readonly<Record<number, number>>;
}

export function unitCoverageRows(
  coverage: Pick<UnitCoverage, 'unit' | 'materials' | 'notes'>,
  deck: readonly ReviewEntry[],
  day: string,
  misses: ReportedMisses | null,
): CoverageRow[] {
  const code = coverage.unit.toUpperCase();
  const cards = entriesAsWeekCards(deck).filter((c) => c.unit.toUpperCase() === code);
  const wrong = new Map<number, number>();
  if (misses && misses.unit.toUpperCase() === code)
    for (const [week, n] of Object.entries(misses.misses)) if (n > 0) wrong.set(Number(week), n);
  return weekCoverage({
    materials: coverage.materials,
    notes: coverage.notes,
    cards: weeklyCardCounts(cards, day),
    wrong,
  });
}
