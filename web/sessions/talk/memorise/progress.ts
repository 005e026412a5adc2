// The script and run of each unit, kept in local storage so a run picks up where it was left.
import { readLocal, writeLocal } from '../../../lib/storage';
import type { MemoriseRun } from './align';

export const memoriseKey = 'lumora-memorise';

export interface StoredMemorise {
  text: string;
  run: MemoriseRun;
}

function readAll(): Record<string, StoredMemorise> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readLocal(memoriseKey) ?? '{}');
  } catch {
    return {};
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
  const out: Record<string, StoredMemorise> = {};
  for (const [unit, entry] of Object.entries(parsed as Record<string, unknown>)) {
    const e = entry as { text?: unknown; run?: { lines?: unknown; queue?: unknown } } | null;
    if (!e || typeof e.text !== 'string' || !e.run || !Array.isArray(e.run.lines)) continue;
    const queue = Array.isArray(e.run.queue) ? e.run.queue.filter((q) => typeof q === 'string') : [];
    out[unit] = { text: e.text, run: { lines: e.run.lines as MemoriseRun['lines'], queue } };
  }
  return out;
}

export function readMemorise(unit: string): StoredMemorise | null {
  return readAll()[unit] ?? null;
}

/** Keeps the unit's entry while it has a run and a script, and drops it otherwise. */
export function writeMemorise(unit: string, text: string, run: MemoriseRun | null): void {
  const all = readAll();
  if (run && text.trim()) all[unit] = { text, run };
  else delete all[unit];
  writeLocal(memoriseKey, JSON.stringify(all));
}
