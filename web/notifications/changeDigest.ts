// What changed on the learning platform since the last sync: released marks, moved due dates,
// new files and new announcements. A new mark is held back until the student opens it.

import type { Assessment } from '../study/assessments/assessments';
import { canvasDue, canvasMark } from '../study/assessments/assessmentEdits';
import { daysBetween, sameDay, shortDate, timeHHMM, weekdayLong, weekdayShort } from '../study/terms/dates';
import type { Unit } from '../study/data/studyMerge';
import { unitAverageSoFar } from '../study/assessments/assessments';

export interface SnapshotAssessment {
  unit: string;
  name: string;
  due: string | null;
  mark: number | string | null;
}

export interface DigestSnapshot {
  v: 1;
  at: string;
  assessments: Record<string, SnapshotAssessment>;
  files: Record<string, Record<string, { title: string }>>;
  announcements: Record<string, Record<string, { title: string; at: string | null }>>;
}

interface ItemBase {
  id: string;
  unit: string;
  title: string;
  at: string;
}
export type DigestItem =
  | (ItemBase & { kind: 'mark'; assessmentId: string; mark: number | string })
  | (ItemBase & { kind: 'moved'; assessmentId: string; from: string | null; to: string })
  | (ItemBase & { kind: 'file' })
  | (ItemBase & { kind: 'announcement' });
export type DigestKind = DigestItem['kind'];

export interface ChangeDigest {
  v: 1;
  baseline: DigestSnapshot | null;
  items: DigestItem[];
  since: string | null;
  revealed: string[];
}

export const digestMaxItems = 60;
export const sameDueMs = 60_000;
const kindOrder: DigestKind[] = ['mark', 'moved', 'file', 'announcement'];

export const emptyDigest = (): ChangeDigest => ({
  v: 1,
  baseline: null,
  items: [],
  since: null,
  revealed: [],
});

/** The key of an announcement within its unit. */
export const announcementItemKey = (at: string | null | undefined, title: string) => `${at ?? ''}|${title}`;

export interface SyncData {
  at: string;
  assessments: readonly Assessment[];
  /** Per unit read this time; units left out keep what the previous snapshot had. */
  files: Record<string, readonly { id: string; title: string }[]>;
  announcements: Record<string, readonly { title: string; at: string | null }[]>;
}

function platformMark(a: Assessment): number | string | null {
  const mark = canvasMark(a);
  if (typeof mark === 'number') return Number.isFinite(mark) ? mark : null;
  if (typeof mark === 'string') return mark.trim() || null;
  return null;
}

export function digestSnapshot(data: SyncData, previous: DigestSnapshot | null): DigestSnapshot {
  const assessments: Record<string, SnapshotAssessment> = {};
  for (const a of data.assessments) {
    if (a.manual) continue;
    // A mark the student typed never counts as released.
    const mark = a.edited?.mark ? (previous?.assessments[a.id]?.mark ?? null) : platformMark(a);
    assessments[a.id] = { unit: a.unit, name: a.name, due: canvasDue(a), mark };
  }
  const files = { ...(previous?.files ?? {}) };
  for (const [unit, list] of Object.entries(data.files))
    files[unit] = Object.fromEntries(list.map((f) => [f.id, { title: f.title }]));
  const announcements = { ...(previous?.announcements ?? {}) };
  for (const [unit, list] of Object.entries(data.announcements))
    announcements[unit] = Object.fromEntries(
      list.map((p) => [announcementItemKey(p.at, p.title), { title: p.title, at: p.at }]),
    );
  return { v: 1, at: data.at, assessments, files, announcements };
}

const time = (iso: string | null | undefined) => (iso ? Date.parse(iso) : NaN);
const sameDue = (a: string | null, b: string | null) =>
  a !== null && b !== null && Math.abs(time(a) - time(b)) < sameDueMs;

export function compareSnapshots(baseline: DigestSnapshot | null, snapshot: DigestSnapshot): DigestItem[] {
  if (!baseline) return [];
  const items: DigestItem[] = [];
  for (const [id, now] of Object.entries(snapshot.assessments)) {
    const before = baseline.assessments[id];
    if (!before) continue;
    const base = { unit: now.unit, title: now.name, at: snapshot.at, assessmentId: id };
    if (before.mark === null && now.mark !== null)
      items.push({ ...base, id: `mark:${id}`, kind: 'mark', mark: now.mark });
    if (now.due !== null && !sameDue(before.due, now.due))
      items.push({ ...base, id: `moved:${id}`, kind: 'moved', from: before.due, to: now.due });
  }
  for (const [unit, before] of Object.entries(baseline.files))
    for (const [fileId, file] of Object.entries(snapshot.files[unit] ?? {}))
      if (!(fileId in before))
        items.push({ id: `file:${unit}:${fileId}`, kind: 'file', unit, title: file.title, at: snapshot.at });
  for (const [unit, before] of Object.entries(baseline.announcements))
    for (const [key, post] of Object.entries(snapshot.announcements[unit] ?? {}))
      if (!(key in before))
        items.push({
          id: `ann:${unit}:${key}`,
          kind: 'announcement',
          unit,
          title: post.title,
          at: post.at ?? snapshot.at,
        });
  return items;
}

export function orderItems(items: readonly DigestItem[]): DigestItem[] {
  const newest = [...items].sort(
    (a, b) => time(b.at) - time(a.at) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
  );
  return newest
    .slice(0, digestMaxItems)
    .sort(
      (a, b) =>
        kindOrder.indexOf(a.kind) - kindOrder.indexOf(b.kind) ||
        time(b.at) - time(a.at) ||
        (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
    );
}

export function updateDigest(digest: ChangeDigest, snapshot: DigestSnapshot): ChangeDigest {
  const found = compareSnapshots(digest.baseline, snapshot);
  const byId = new Map(digest.items.map((item) => [item.id, item]));
  for (const item of found) {
    const held = byId.get(item.id);
    if (item.kind === 'moved' && held?.kind === 'moved') {
      // The date went back to where it was before the first move.
      if (sameDue(item.to, held.from)) byId.delete(item.id);
      else byId.set(item.id, { ...item, from: held.from });
    } else byId.set(item.id, item);
  }
  const items = orderItems([...byId.values()]);
  const since =
    items.length === 0
      ? null
      : digest.items.length > 0 && digest.since
        ? digest.since
        : (digest.baseline?.at ?? snapshot.at);
  const ids = new Set(items.map((i) => i.id));
  return { v: 1, baseline: snapshot, items, since, revealed: digest.revealed.filter((id) => ids.has(id)) };
}

// Actions.

export function markAllSeen(digest: ChangeDigest): ChangeDigest {
  return { ...digest, items: [], since: null, revealed: [] };
}

export function markSeen(
  digest: ChangeDigest,
  { kinds = [], ids = [] }: { kinds?: DigestKind[]; ids?: string[] },
): ChangeDigest {
  const items = digest.items.filter((i) => !kinds.includes(i.kind) && !ids.includes(i.id));
  const left = new Set(items.map((i) => i.id));
  return {
    ...digest,
    items,
    since: items.length ? digest.since : null,
    revealed: digest.revealed.filter((id) => left.has(id)),
  };
}

export function reveal(digest: ChangeDigest, itemId: string): ChangeDigest {
  const item = digest.items.find((i) => i.id === itemId);
  if (item?.kind !== 'mark' || digest.revealed.includes(itemId)) return digest;
  return { ...digest, revealed: [...digest.revealed, itemId] };
}

export function revealAssessment(digest: ChangeDigest, assessmentId: string): ChangeDigest {
  const ids = digest.items
    .filter((i) => i.kind === 'mark' && i.assessmentId === assessmentId && !digest.revealed.includes(i.id))
    .map((i) => i.id);
  return ids.length ? { ...digest, revealed: [...digest.revealed, ...ids] } : digest;
}

// Held marks.

export function heldMarkIds(digest: ChangeDigest, assessments: readonly Assessment[]): Set<string> {
  const held = new Set<string>();
  for (const item of digest.items)
    if (item.kind === 'mark' && !digest.revealed.includes(item.id)) held.add(item.assessmentId);
  const baseline = digest.baseline?.assessments;
  if (baseline)
    for (const a of assessments) {
      if (a.manual) continue;
      const before = baseline[a.id];
      // A mark that arrived before the digest was rebuilt.
      if (before && before.mark === null && platformMark(a) !== null) held.add(a.id);
    }
  return held;
}

export function heldView(
  units: readonly Unit[],
  assessments: readonly Assessment[],
  held: ReadonlySet<string>,
): { units: Unit[]; assessments: Assessment[] } {
  if (held.size === 0) return { units: [...units], assessments: [...assessments] };
  const affected = new Set<string>();
  const shown = assessments.map((a) => {
    if (!held.has(a.id)) return a;
    affected.add(a.unit);
    const copy: Assessment = { ...a, mark: null };
    if (copy.edited?.mark) {
      const { mark: _typed, ...rest } = copy.edited;
      void _typed;
      if (Object.keys(rest).length) copy.edited = rest;
      else delete copy.edited;
    }
    return copy;
  });
  return {
    units: units.map((u) => (affected.has(u.code) ? { ...u, score: unitAverageSoFar(shown, u.code) } : u)),
    assessments: shown,
  };
}

// Reading what was stored.

const isObject = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === 'object' && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === 'string';

function cleanItem(raw: unknown): DigestItem | null {
  if (!isObject(raw) || !isText(raw.id) || !isText(raw.unit) || !isText(raw.title) || !isText(raw.at))
    return null;
  const base = { id: raw.id, unit: raw.unit, title: raw.title, at: raw.at };
  switch (raw.kind) {
    case 'mark':
      if (!isText(raw.assessmentId) || !(typeof raw.mark === 'number' || isText(raw.mark))) return null;
      return { ...base, kind: 'mark', assessmentId: raw.assessmentId, mark: raw.mark };
    case 'moved':
      if (!isText(raw.assessmentId) || !isText(raw.to) || !(raw.from === null || isText(raw.from)))
        return null;
      return { ...base, kind: 'moved', assessmentId: raw.assessmentId, from: raw.from, to: raw.to };
    case 'file':
    case 'announcement':
      return { ...base, kind: raw.kind };
    default:
      return null;
  }
}

function cleanTitled<T extends { title: string }>(
  raw: unknown,
  keep: (e: Record<string, unknown>) => T,
): Record<string, Record<string, T>> {
  const out: Record<string, Record<string, T>> = {};
  if (!isObject(raw)) return out;
  for (const [unit, map] of Object.entries(raw)) {
    if (!isObject(map)) continue;
    out[unit] = {};
    for (const [key, entry] of Object.entries(map))
      if (isObject(entry) && isText(entry.title)) out[unit][key] = keep(entry);
  }
  return out;
}

function cleanBaseline(raw: unknown): DigestSnapshot | null {
  if (!isObject(raw) || raw.v !== 1 || !isText(raw.at) || !isObject(raw.assessments)) return null;
  const assessments: Record<string, SnapshotAssessment> = {};
  for (const [id, a] of Object.entries(raw.assessments)) {
    if (!isObject(a) || !isText(a.unit) || !isText(a.name)) continue;
    assessments[id] = {
      unit: a.unit,
      name: a.name,
      due: isText(a.due) ? a.due : null,
      mark: typeof a.mark === 'number' || isText(a.mark) ? a.mark : null,
    };
  }
  return {
    v: 1,
    at: raw.at,
    assessments,
    files: cleanTitled(raw.files, (e) => ({ title: e.title as string })),
    announcements: cleanTitled(raw.announcements, (e) => ({
      title: e.title as string,
      at: isText(e.at) ? e.at : null,
    })),
  };
}

export function cleanDigest(raw: unknown): ChangeDigest {
  if (!isObject(raw) || raw.v !== 1) return emptyDigest();
  const items = orderItems(
    (Array.isArray(raw.items) ? raw.items : []).map(cleanItem).filter((i): i is DigestItem => i !== null),
  );
  const ids = new Set(items.map((i) => i.id));
  return {
    v: 1,
    baseline: cleanBaseline(raw.baseline),
    items,
    since: items.length && isText(raw.since) ? raw.since : null,
    revealed: (Array.isArray(raw.revealed) ? raw.revealed : []).filter(
      (id): id is string => isText(id) && ids.has(id),
    ),
  };
}

// Display.

export function whatChangedHeading(since: string | null | undefined, now: Date = new Date()): string {
  const at = since ? new Date(since) : null;
  if (!at || Number.isNaN(at.getTime())) return 'What changed';
  const days = daysBetween(at, now);
  if (days <= 0) return 'What changed today';
  if (days === 1) return 'What changed since yesterday';
  if (days < 7) return `What changed since ${weekdayLong[at.getDay()]}`;
  return `What changed since ${shortDate(at)}`;
}

export function itemTimeText(at: string, now: Date = new Date()): string {
  const d = new Date(at);
  if (Number.isNaN(d.getTime())) return '';
  if (sameDay(d, now)) return timeHHMM(d);
  const days = daysBetween(d, now);
  if (days === 1) return 'Yesterday';
  if (days > 1 && days < 7) return weekdayShort[d.getDay()];
  return shortDate(d);
}

export type DigestEntry =
  DigestItem | { id: string; kind: 'files'; unit: string; items: DigestItem[]; at: string };

/** Three or more new files of one unit become one entry at the place of the first. */
export function groupDigestItems(items: readonly DigestItem[]): DigestEntry[] {
  const counts = new Map<string, number>();
  for (const i of items) if (i.kind === 'file') counts.set(i.unit, (counts.get(i.unit) ?? 0) + 1);
  const out: DigestEntry[] = [];
  const groups = new Map<string, Extract<DigestEntry, { kind: 'files' }>>();
  for (const item of items) {
    if (item.kind !== 'file' || (counts.get(item.unit) ?? 0) < 3) {
      out.push(item);
      continue;
    }
    const group = groups.get(item.unit);
    if (group) group.items.push(item);
    else {
      const entry = {
        id: `files:${item.unit}`,
        kind: 'files' as const,
        unit: item.unit,
        items: [item],
        at: item.at,
      };
      groups.set(item.unit, entry);
      out.push(entry);
    }
  }
  return out;
}
