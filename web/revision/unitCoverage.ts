// A unit's coverage read from the learning platform and the notes folder.
import { useEffect, useState } from 'react';
import { listNotes, readNote } from '../notes';
import { unitModuleTree } from '../study/materials/materials';
import { readCardStore } from './cardStore';
import {
  coverageSummary,
  weekCoverage,
  type CoverageRow,
  type CoverageSummary,
  type MaterialItem,
} from './coverage';
import { activeEntries } from './deck';
import { dayOf } from './schedule';
import { isNotReadyError } from '../notes/workspaces/ready';
import { readWeekCards, weeklyCardCounts, type WeekCard } from './weekCards';
import { readWeekNote, type WeekNote } from './weekNotes';

export interface UnitCoverage {
  unit: string;
  materials: Map<number, MaterialItem[]>;
  notes: WeekNote[];
  cards: WeekCard[];
  weeks: CoverageRow[];
  summary: CoverageSummary;
}

async function unitMaterials(unit: string): Promise<Map<number, MaterialItem[]>> {
  const out = new Map<number, MaterialItem[]>();
  try {
    for (const m of (await unitModuleTree(unit, { pageFiles: false })).modules) {
      if (m.week === null) continue;
      out.set(m.week, [
        ...(out.get(m.week) ?? []),
        ...m.items.map((i) => ({
          type: i.type,
          title: i.title,
          fileId: i.type === 'File' ? i.contentId : null,
        })),
      ]);
    }
  } catch {
    // Without the learning platform the weeks come from the notes alone.
  }
  return out;
}

async function unitWeekNotes(unit: string): Promise<WeekNote[]> {
  let paths: string[];
  try {
    paths = (await listNotes()).notes.map((n) => n.path);
  } catch (e) {
    if (isNotReadyError(e)) return [];
    throw e;
  }
  const wanted = unit.toUpperCase();
  const out: WeekNote[] = [];
  for (const path of paths) {
    const place = readWeekNote(path, '');
    if (!place || place.unit.toUpperCase() !== wanted || place.file === 'cards') continue;
    try {
      out.push(readWeekNote(path, (await readNote(path)).content)!);
    } catch {
      // an unreadable note is left out
    }
  }
  return out;
}

export async function unitCoverage(unit: string, day: string): Promise<UnitCoverage> {
  const [materials, notes, cards] = await Promise.all([
    unitMaterials(unit),
    unitWeekNotes(unit),
    readWeekCards(unit, day),
  ]);
  // The week cards count with the schedules the student has given them, not only their markers.
  const counts = weeklyCardCounts(activeEntries([], readCardStore(), day, cards), day);
  const weeks = weekCoverage({ materials, notes, cards: counts });
  return { unit, materials, notes, cards, weeks, summary: coverageSummary(weeks) };
}

export interface CoverageState {
  byUnit: Record<string, UnitCoverage>;
  loading: boolean;
  error: string | null;
  reload: () => void;
}

/** The coverage of every given unit for the date's day; earlier results are hidden while loading. */
export function useCoverage(units: readonly string[], date: Date): CoverageState {
  const day = dayOf(date);
  const [counter, setCounter] = useState(0);
  const request = `${units.join(',')}|${day}|${counter}`;
  const [answer, setAnswer] = useState<{
    request: string;
    byUnit: Record<string, UnitCoverage>;
    error: string | null;
  } | null>(null);
  useEffect(() => {
    let live = true;
    const codes = request.split('|')[0].split(',').filter(Boolean);
    Promise.all(codes.map((u) => unitCoverage(u, day)))
      .then((all) => {
        if (live)
          setAnswer({ request, byUnit: Object.fromEntries(all.map((c) => [c.unit, c])), error: null });
      })
      .catch((e: unknown) => {
        const message = e instanceof Error && e.message ? e.message : 'Could not read your notes';
        if (live) setAnswer({ request, byUnit: {}, error: message });
      });
    return () => {
      live = false;
    };
  }, [request, day]);
  const current = answer?.request === request ? answer : null;
  return {
    byUnit: current?.byUnit ?? {},
    loading: current === null,
    error: current?.error ?? null,
    reload: () => setCounter((c) => c + 1),
  };
}
