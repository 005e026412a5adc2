// The student's edits and own items in local storage. A value that does not parse reads as the
// empty value; a failed write is ignored and the page goes on with what it holds in memory.

import type { AssessmentStatus } from '../../ui';
import {
  cleanOverrides,
  emptyNotMine,
  isKind,
  isStatus,
  type AssessmentOverride,
  type ManualRecord,
  type NotMine,
  type PastResult,
} from '../assessments/assessments';
import type { Timetable } from '../timetable/timetable';

export const storageKeys = {
  overrides: 'lumora-overrides',
  marks: 'lumora-marks',
  status: 'lumora-status',
  manual: 'lumora-manual',
  past: 'lumora-past',
  notMine: 'lumora-not-mine',
  timetable: 'lumora-timetable',
} as const;

export function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** True when the value reached storage. */
export function writeJson(key: string, value: unknown): boolean {
  try {
    if (value === undefined || value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === 'object' && !Array.isArray(v);
const textOr = (v: unknown, fallback = '') => (typeof v === 'string' ? v : fallback);
const numberOrNull = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** The overrides, with an older store of typed marks folded in once. */
export function loadOverrides(): Record<string, AssessmentOverride> {
  const overrides = cleanOverrides(readJson(storageKeys.overrides));
  const marks = readJson(storageKeys.marks);
  if (marks === undefined) return overrides;
  if (isObject(marks))
    for (const [id, mark] of Object.entries(marks)) {
      if (typeof mark !== 'number' || !Number.isFinite(mark) || mark < 0 || mark > 100) continue;
      if (overrides[id]?.mark !== undefined) continue;
      overrides[id] = { ...overrides[id], mark };
    }
  if (writeJson(storageKeys.overrides, overrides)) writeJson(storageKeys.marks, null);
  return overrides;
}

export function saveOverrides(overrides: Record<string, AssessmentOverride>): boolean {
  return writeJson(storageKeys.overrides, cleanOverrides(overrides));
}

export function loadStatuses(): Record<string, AssessmentStatus> {
  const raw = readJson(storageKeys.status);
  const out: Record<string, AssessmentStatus> = {};
  if (isObject(raw)) for (const [id, s] of Object.entries(raw)) if (isStatus(s)) out[id] = s;
  return out;
}

export function loadManual(): ManualRecord[] {
  const raw = readJson(storageKeys.manual);
  if (!Array.isArray(raw)) return [];
  return raw.filter(isObject).flatMap((m) => {
    if (typeof m.id !== 'string' || typeof m.unit !== 'string' || typeof m.name !== 'string') return [];
    const record: ManualRecord = {
      id: m.id,
      unit: m.unit,
      name: m.name,
      weight: numberOrNull(m.weight),
      due: typeof m.due === 'string' && m.due ? m.due : null,
    };
    if (isKind(m.kind)) record.kind = m.kind;
    if (typeof m.note === 'string') record.note = m.note;
    return [record];
  });
}

export function loadPast(): PastResult[] {
  const raw = readJson(storageKeys.past);
  if (!Array.isArray(raw)) return [];
  return raw.filter(isObject).flatMap((p) =>
    typeof p.id === 'string' && typeof p.code === 'string'
      ? [
          {
            id: p.id,
            code: p.code,
            mark: typeof p.mark === 'number' || typeof p.mark === 'string' ? p.mark : null,
            credit: numberOrNull(p.credit),
            term: textOr(p.term),
            name: textOr(p.name),
          },
        ]
      : [],
  );
}

const texts = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];

export function loadNotMine(): NotMine {
  const raw = readJson(storageKeys.notMine);
  if (!isObject(raw)) return emptyNotMine();
  const streams: Record<string, string[]> = {};
  if (isObject(raw.streams))
    for (const [unit, codes] of Object.entries(raw.streams)) {
      const list = texts(codes);
      if (list.length) streams[unit] = list;
    }
  return { ids: texts(raw.ids), streams, answered: texts(raw.answered) };
}

export function loadTimetable(): Timetable | null {
  const raw = readJson(storageKeys.timetable);
  if (!isObject(raw) || !Array.isArray(raw.events) || !isObject(raw.source)) return null;
  return raw as unknown as Timetable;
}
