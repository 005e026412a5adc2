// The shelves of the library, their keys in the address, and what each one holds.
import type { LibraryNote, Part } from './model';

export const twoWeeksMs = 1_209_600_000;

export const namedShelves = [
  { key: 'all', title: 'All notes', description: '' },
  { key: 'recent', title: 'Recently edited', description: 'Edited in the last two weeks' },
  { key: 'sort', title: 'To sort', description: 'Notes with no unit yet' },
  { key: 'meetings', title: 'Meetings', description: 'Recorded and typed, with or without a unit' },
  { key: 'recordings', title: 'Recordings', description: 'Lectures, tutorials and meetings' },
  { key: 'vessa', title: 'Vessa', description: 'Chats, memories, projects and saved artifacts' },
  { key: 'captures', title: 'Captures', description: 'Quick captures with no unit, in Lumora Inbox' },
  { key: 'everything', title: 'Everything else', description: 'In folders of your own' },
] as const;

const partTitles: Record<Part, string> = {
  notes: 'Notes',
  meetings: 'Meetings',
  revision: 'Revision',
  imported: 'Imported',
};

export interface ShelfKey {
  name: string;
  unit?: string;
  week?: number;
  part?: Part;
}

export function parseShelf(key: string | null | undefined): ShelfKey | null {
  if (!key) return null;
  const unit = /^unit:([^:]+)(?::(w(\d{1,2})|notes|meetings|revision|imported))?$/.exec(key);
  if (unit) {
    if (unit[3]) return { name: 'unit', unit: unit[1]!.toUpperCase(), week: Number(unit[3]) };
    if (unit[2]) return { name: 'unit', unit: unit[1]!.toUpperCase(), part: unit[2] as Part };
    return { name: 'unit', unit: unit[1]!.toUpperCase() };
  }
  return namedShelves.some((s) => s.key === key) ? { name: key } : null;
}

export function shelfKeyText(s: ShelfKey): string {
  if (s.name !== 'unit') return s.name;
  if (s.week !== undefined) return `unit:${s.unit}:w${s.week}`;
  if (s.part) return `unit:${s.unit}:${s.part}`;
  return `unit:${s.unit}`;
}

export function shelfTitle(s: ShelfKey, unitName?: string): { title: string; description: string } {
  if (s.name !== 'unit') {
    const named = namedShelves.find((n) => n.key === s.name)!;
    return { title: named.title, description: named.description };
  }
  const title =
    s.week !== undefined
      ? `${s.unit}, Week ${String(s.week).padStart(2, '0')}`
      : s.part
        ? `${s.unit}, ${partTitles[s.part]}`
        : s.unit!;
  return { title, description: unitName ?? '' };
}

export function onShelf(note: LibraryNote, s: ShelfKey, now = Date.now()): boolean {
  switch (s.name) {
    case 'all':
      return true;
    case 'recent':
      return now - note.edited <= twoWeeksMs;
    case 'recordings':
      return note.recording !== null;
    case 'unit':
      return (
        note.unit === s.unit &&
        (s.week === undefined || note.week === s.week) &&
        (s.part === undefined || note.part === s.part)
      );
    default:
      return note.shelf === s.name;
  }
}

/** The shelf a note sits on of its own, for opening a note without a shelf in the address. */
export function ownShelf(note: LibraryNote): ShelfKey {
  if (note.shelf === 'unit' && note.unit) return { name: 'unit', unit: note.unit };
  if (note.shelf === 'hidden') return { name: 'all' };
  return { name: note.shelf };
}

export interface UnitShelves {
  unit: string;
  count: number;
  weeks: { week: number; count: number }[];
  parts: { part: Part; count: number }[];
}

/** Units in the order of the student's units, then the others found, with weeks and parts. */
export function unitShelves(notes: readonly LibraryNote[], studentUnits: readonly string[]): UnitShelves[] {
  const found = [...new Set(notes.map((n) => n.unit).filter((u): u is string => !!u))];
  const order = [
    ...studentUnits.map((u) => u.toUpperCase()).filter((u) => found.includes(u)),
    ...found.filter((u) => !studentUnits.some((s) => s.toUpperCase() === u)).sort(),
  ];
  return order.map((unit) => {
    const mine = notes.filter((n) => n.unit === unit);
    const weeks = [...new Set(mine.map((n) => n.week).filter((w): w is number => w !== null))]
      .sort((a, b) => b - a)
      .map((week) => ({ week, count: mine.filter((n) => n.week === week).length }));
    const parts = (['notes', 'meetings', 'revision', 'imported'] as Part[])
      .map((part) => ({ part, count: mine.filter((n) => n.part === part).length }))
      .filter((p) => p.count > 0);
    return { unit, count: mine.length, weeks, parts };
  });
}

export type Order = 'best' | 'newest' | 'oldest' | 'az';
const naturally = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

export function orderNotes(notes: readonly LibraryNote[], order: Order): LibraryNote[] {
  const list = [...notes];
  if (order === 'best') return list;
  if (order === 'az')
    return list.sort((a, b) => naturally.compare(a.title, b.title) || naturally.compare(a.path, b.path));
  const sign = order === 'newest' ? -1 : 1;
  return list.sort((a, b) => sign * (a.date - b.date) || naturally.compare(a.title, b.title));
}

/** Each kind word on a list with its count, most frequent first. */
export function kindCounts(notes: readonly LibraryNote[]): { kind: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const n of notes) counts.set(n.kind, (counts.get(n.kind) ?? 0) + 1);
  return [...counts]
    .map(([kind, count]) => ({ kind, count }))
    .sort((a, b) => b.count - a.count || naturally.compare(a.kind, b.kind));
}
