// The recordings commands as the page calls them, and the time arithmetic over a chunk list that
// the note page's player uses. Every wrapper answers quietly outside the desktop app.
import { invoke, isDesktopApp } from '../bridge/ipc';
import { cleanSettingValue, settingsDefaultsAnswer, settingsFile } from '../lib/settingsFile';

export interface Chunk {
  file: string;
  startMs: number;
  durationMs: number;
}

export interface ChunkList {
  id: string;
  startedAt: number;
  chunks: Chunk[];
  live: boolean;
}

export const recordingQuitEvent = 'recording://quit';

export const recordingRetentionOptions = [
  { value: '14', label: '14 days' },
  { value: '30', label: '30 days' },
  { value: 'always', label: 'Always' },
  { value: '0', label: "Don't keep" },
] as const;

export function normaliseRetention(value: unknown): string {
  return recordingRetentionOptions.some((o) => o.value === value) ? (value as string) : '14';
}

export function retentionKeepDays(value: unknown): number | null {
  if (value === 'always') return null;
  if (value === '0') return 0;
  if (value === '30') return 30;
  return 14;
}

function chunkOf(value: unknown): Chunk | null {
  if (typeof value !== 'object' || value === null) return null;
  const c = value as Record<string, unknown>;
  if (typeof c.file !== 'string' || typeof c.startMs !== 'number' || typeof c.durationMs !== 'number')
    return null;
  return { file: c.file, startMs: c.startMs, durationMs: c.durationMs };
}

export async function recordingChunks(id: string): Promise<ChunkList> {
  const empty: ChunkList = { id, startedAt: 0, chunks: [], live: false };
  if (!isDesktopApp()) return empty;
  try {
    const answer = await invoke<Record<string, unknown> | null>('recording_chunks', { id });
    if (typeof answer !== 'object' || answer === null) return empty;
    const chunks = Array.isArray(answer.chunks) ? answer.chunks.map(chunkOf).filter((c) => c !== null) : [];
    return {
      id: typeof answer.id === 'string' ? answer.id : id,
      startedAt: typeof answer.startedAt === 'number' ? answer.startedAt : 0,
      chunks,
      live: answer.live === true,
    };
  } catch {
    return empty;
  }
}

export async function recordingSummary(id: string): Promise<{ chunks: number; seconds: number } | null> {
  if (!isDesktopApp()) return null;
  try {
    const answer = await invoke<Record<string, unknown> | null>('recording_chunks', { id });
    if (typeof answer !== 'object' || answer === null || !Array.isArray(answer.chunks)) return null;
    const chunks = answer.chunks.map(chunkOf).filter((c) => c !== null);
    return { chunks: chunks.length, seconds: recordingLengthSeconds(chunks) };
  } catch {
    return null;
  }
}

/** One chunk's bytes, an AAC file that players take as "audio/mp4". */
export async function recordingChunk(id: string, index: number): Promise<Uint8Array> {
  const answer = await invoke<ArrayBuffer | Uint8Array>('recording_chunk', { id, index });
  return answer instanceof Uint8Array ? answer : new Uint8Array(answer);
}

export async function recordingDelete(id: string): Promise<void> {
  if (!isDesktopApp()) return;
  await invoke('recording_delete', { id });
}

export async function recordingSweep(retention: unknown): Promise<number> {
  if (!isDesktopApp()) return 0;
  try {
    const removed = await invoke<unknown>('recording_sweep', { keepDays: retentionKeepDays(retention) });
    return typeof removed === 'number' ? removed : 0;
  } catch {
    return 0;
  }
}

export async function recordingQuitDone(): Promise<void> {
  if (!isDesktopApp()) return;
  await invoke('recording_quit_done').catch(() => {});
}

export function recordingLengthSeconds(chunks: readonly Chunk[]): number {
  const last = chunks.at(-1);
  return last ? (last.startMs + last.durationMs) / 1000 : 0;
}

export function chunkAt(chunks: readonly Chunk[], seconds: number): { index: number; offset: number } | null {
  if (chunks.length === 0) return null;
  const t = Number.isNaN(seconds) ? 0 : Math.max(0, seconds * 1000);
  for (let i = 0; i < chunks.length; i++) {
    const c = chunks[i]!;
    if (t < c.startMs) return { index: i, offset: 0 };
    if (t < c.startMs + c.durationMs) return { index: i, offset: (t - c.startMs) / 1000 };
  }
  const last = chunks.length - 1;
  return { index: last, offset: chunks[last]!.durationMs / 1000 };
}

export function chunkTime(chunks: readonly Chunk[], index: number, offset: number): number {
  const c = chunks[index];
  return c ? c.startMs / 1000 + Math.max(0, offset) : 0;
}

function wholeSeconds(seconds: number): number {
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "M:SS", or "H:MM:SS" from an hour. */
export function durationText(seconds: number): string {
  const s = wholeSeconds(seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}:${two(m)}:${two(s % 60)}` : `${m}:${two(s % 60)}`;
}

/** "[HH:MM:SS]". */
export function timestampMark(seconds: number): string {
  const s = wholeSeconds(seconds);
  return `[${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}]`;
}

/** The stored `recordingAudioDays`, else its default; null when the settings cannot be read. */
export async function readRecordingAudioDays(): Promise<string | null> {
  if (!isDesktopApp()) return null;
  try {
    const file = await settingsFile();
    const stored = cleanSettingValue(await file.get<unknown>('recordingAudioDays'));
    if (stored !== undefined) return stored;
    return cleanSettingValue((await settingsDefaultsAnswer())?.recordingAudioDays) ?? null;
  } catch {
    return null;
  }
}
