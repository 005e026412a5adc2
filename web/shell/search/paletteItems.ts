// The search palette's list: pages, units, study items, assessments and notes matching a query.
import type { FeatureDescriptor } from '../features';
import { paths, unitCodeOfPath } from '../paths';
import type { NoteHit } from '../contracts/notes';
import type { FrameAssessment, FrameUnit } from '../contracts/studyData';

export type PaletteKind = 'page' | 'unit' | 'assessment' | 'note' | 'action';

export interface PaletteItem {
  id: string;
  kind: PaletteKind;
  title: string;
  sub?: string;
  /** The unit code shown as a tag. */
  code?: string;
  to?: string;
  action?: 'tour';
}

export const paletteGroupLabels: Record<PaletteKind, string> = {
  page: 'Pages',
  unit: 'Units',
  assessment: 'Assessments',
  note: 'Notes',
  action: 'Help',
};

export const helpWords = ['tour', 'tutorial', 'help', 'guide', 'how to'] as const;
export const paletteLimit = 40;

/** The unit filter of a query that starts with a word of "study", or null. */
export function parseStudyQuery(query: string): string | null {
  const words = query.toLowerCase().trim().split(/\s+/).filter(Boolean);
  const first = words[0];
  if (!first || first.length < 3 || !'study'.startsWith(first)) return null;
  return words.slice(1).join(' ');
}

export interface PaletteSource {
  features: readonly FeatureDescriptor[];
  noAi: boolean;
  units: readonly FrameUnit[];
  assessments: readonly FrameAssessment[];
  notes: readonly NoteHit[];
  kindLabel?: (a: FrameAssessment) => string;
  tourAvailable: boolean;
  /** Whether a page is built at a path; items leading nowhere are left out. */
  hasPage?: (to: string) => boolean;
}

export function paletteItems(query: string, src: PaletteSource): PaletteItem[] {
  const q = query.toLowerCase().trim();
  const hit = (field: string | null | undefined, needle = q) =>
    !needle || (field ?? '').toLowerCase().includes(needle);
  const items: PaletteItem[] = [];
  for (const f of src.features) {
    if (f.fullscreen || f.routes.length === 0) continue;
    if (src.noAi && f.id === 'vessa') continue;
    if (hit(f.label)) items.push({ id: `page:${f.id}`, kind: 'page', title: f.label, to: f.path });
  }
  for (const u of src.units)
    if (hit(u.code) || hit(u.name))
      items.push({
        id: `unit:${u.code}`,
        kind: 'unit',
        title: u.name && u.name !== u.code ? u.name : 'Unit page',
        code: u.code,
        to: paths.unit(u.code),
      });
  const study = parseStudyQuery(query);
  if (study !== null)
    for (const u of src.units)
      if (hit(u.code, study) || hit(u.name, study))
        items.push({
          id: `study:${u.code}`,
          kind: 'unit',
          title: 'Study this unit',
          sub: u.name && u.name !== u.code ? u.name : undefined,
          code: u.code,
          to: paths.studyUnit(u.code),
        });
  for (const a of src.assessments)
    if (hit(a.name) || hit(a.unit))
      items.push({
        id: `a:${a.id}`,
        kind: 'assessment',
        title: a.name,
        sub: src.kindLabel?.(a),
        code: a.unit,
        to: paths.deadlines(a.id),
      });
  const hasPage = src.hasPage ?? (() => true);
  for (const n of src.notes) {
    // A note opens in the notes library, or in its unit's notes while there is no library.
    const unit = unitCodeOfPath(n.path);
    const to = hasPage(paths.brain(n.path))
      ? paths.brain(n.path)
      : unit
        ? paths.unitNotes(unit, n.path)
        : null;
    if (to) items.push({ id: `note:${n.path}`, kind: 'note', title: n.title, sub: n.snippet, to });
  }
  const list = items.filter((i) => !i.to || hasPage(i.to)).slice(0, paletteLimit);
  if (src.tourAvailable && q.length >= 2 && helpWords.some((w) => w.startsWith(q) || q.startsWith(w)))
    list.push({
      id: 'action:tour',
      kind: 'action',
      title: 'Take the tour',
      sub: 'A one-minute look at the app',
      action: 'tour',
    });
  return list;
}
