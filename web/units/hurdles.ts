// The hurdle minimums the student recorded, per assessment. Another window's change is picked up.
import { readJson, writeJson } from '../study/data/studyStorage';

export const hurdlesKey = 'lumora-hurdles';

let cache: Record<string, number> | null = null;

if (typeof window !== 'undefined')
  window.addEventListener('storage', (e) => {
    if (e.key === hurdlesKey || e.key === null) cache = null;
  });

function read(): Record<string, number> {
  const raw = readJson(hurdlesKey);
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const out: Record<string, number> = {};
  for (const [id, v] of Object.entries(raw as Record<string, unknown>))
    if (typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 100) out[id] = v;
  return out;
}

export function hurdleTargets(): Record<string, number> {
  cache ??= read();
  return { ...cache };
}

export function setHurdleTarget(id: string, min: number | null): void {
  const next = hurdleTargets();
  if (min === null || !Number.isFinite(min)) delete next[id];
  else next[id] = Math.max(0, Math.min(100, Math.round(min)));
  cache = next;
  // When storage refuses, kept for this visit only.
  writeJson(hurdlesKey, next);
}

export function resetHurdlesForTests(): void {
  cache = null;
}
