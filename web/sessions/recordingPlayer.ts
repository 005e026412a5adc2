// Plays a recording's audio chunk after chunk: each chunk fetched once, the next one fetched while
// 70% of the current has played, and the chunk list read again every 10 s while it is recorded.
import { createStore } from '../lib/store';
import {
  chunkAt,
  chunkTime,
  recordingChunk,
  recordingChunks,
  recordingLengthSeconds,
  type Chunk,
} from './recordings';

export interface Clip {
  duration: number;
}

export interface Playing {
  stop(): void;
  /** Seconds into the clip. */
  at(): number;
}

/** Where decoded audio is played; the page's audio context, or a test's. */
export interface AudioOut<C extends Clip = Clip> {
  decode(bytes: Uint8Array): Promise<C>;
  start(clip: C, offset: number, onEnded: () => void): Playing;
}

export interface PlayerServices {
  list: typeof recordingChunks;
  fetch: typeof recordingChunk;
  out: () => AudioOut;
}

export interface PlayerState {
  loaded: boolean;
  chunks: Chunk[];
  live: boolean;
  playing: boolean;
  position: number;
  total: number;
  failed: boolean;
}

export const relistMs = 10_000;
export const tickMs = 250;
export const prefetchAt = 0.7;

interface WebClip extends Clip {
  buffer: AudioBuffer;
}

let context: AudioContext | null = null;

/** The page's audio context; AAC in MP4 is decoded by the web view's own decoder. */
export function webAudioOut(): AudioOut {
  context ??= new AudioContext();
  const ctx = context;
  const out: AudioOut<WebClip> = {
    async decode(bytes) {
      // Decoding needs no output, so it works even while the live context cannot start.
      const decoder = typeof OfflineAudioContext === 'function' ? new OfflineAudioContext(1, 1, 44100) : ctx;
      const buffer = await decoder.decodeAudioData(bytes.slice().buffer);
      return { duration: buffer.duration, buffer };
    },
    start(clip, offset, onEnded) {
      const source = ctx.createBufferSource();
      source.buffer = clip.buffer;
      source.connect(ctx.destination);
      let stopped = false;
      source.onended = () => {
        if (!stopped) onEnded();
      };
      void ctx.resume();
      const t0 = ctx.currentTime - offset;
      source.start(0, offset);
      return {
        stop() {
          stopped = true;
          try {
            source.stop();
          } catch {
            // it had ended already
          }
        },
        at: () => Math.min(clip.duration, ctx.currentTime - t0),
      };
    },
  };
  return out as AudioOut;
}

const defaults: PlayerServices = { list: recordingChunks, fetch: recordingChunk, out: webAudioOut };

export function createRecordingPlayer(id: string, overrides: Partial<PlayerServices> = {}) {
  const s: PlayerServices = { ...defaults, ...overrides };
  const store = createStore<PlayerState>({
    loaded: false,
    chunks: [],
    live: false,
    playing: false,
    position: 0,
    total: 0,
    failed: false,
  });
  const clips = new Map<number, Promise<Clip | null>>();
  let out: AudioOut | null = null;
  let now: { index: number; playing: Playing; clip: Clip } | null = null;
  let run = 0;
  let ticker: ReturnType<typeof setInterval> | null = null;
  let relist: ReturnType<typeof setInterval> | null = null;
  let disposed = false;

  const patch = (p: Partial<PlayerState>) => store.set((st) => ({ ...st, ...p }));
  const output = () => (out ??= s.out());

  /** A chunk's decoded audio, fetched once; null when it cannot be played. */
  function clipOf(index: number): Promise<Clip | null> {
    let clip = clips.get(index);
    if (!clip) {
      clip = s
        .fetch(id, index)
        .then((bytes) => output().decode(bytes))
        .catch(() => null);
      clips.set(index, clip);
    }
    return clip;
  }

  async function list(): Promise<void> {
    const answer = await s.list(id);
    if (disposed) return;
    patch({
      loaded: true,
      chunks: answer.chunks,
      live: answer.live,
      total: recordingLengthSeconds(answer.chunks),
    });
    if (!answer.live && relist) {
      clearInterval(relist);
      relist = null;
    } else if (answer.live && !relist) {
      relist = setInterval(() => void list(), relistMs);
    }
  }

  function halt() {
    run += 1;
    if (ticker) clearInterval(ticker);
    ticker = null;
    now?.playing.stop();
    now = null;
  }

  async function playChunk(index: number, offset: number): Promise<void> {
    halt();
    const mine = run;
    patch({ playing: true, failed: false });
    const clip = await clipOf(index);
    if (mine !== run || disposed) return;
    if (!clip) {
      patch({ playing: false, failed: true });
      return;
    }
    const playing = output().start(clip, Math.min(offset, clip.duration), () => {
      if (mine !== run) return;
      const next = index + 1;
      if (next < store.get().chunks.length) {
        void playChunk(next, 0);
      } else {
        halt();
        patch({ playing: false, position: store.get().total });
      }
    });
    now = { index, playing, clip };
    ticker = setInterval(() => {
      if (mine !== run || !now) return;
      const at = now.playing.at();
      patch({ position: chunkTime(store.get().chunks, index, at) });
      if (clip.duration > 0 && at / clip.duration >= prefetchAt && index + 1 < store.get().chunks.length) {
        void clipOf(index + 1);
      }
    }, tickMs);
  }

  return {
    store,
    getState: store.get,
    load: list,
    play(): Promise<void> {
      const st = store.get();
      const from = st.position >= st.total ? 0 : st.position;
      const at = chunkAt(st.chunks, from);
      if (!at) return Promise.resolve();
      return playChunk(at.index, at.offset);
    },
    pause() {
      halt();
      patch({ playing: false });
    },
    seek(seconds: number): Promise<void> {
      const st = store.get();
      const position = Math.max(0, Math.min(st.total, Number.isFinite(seconds) ? seconds : 0));
      patch({ position });
      if (!st.playing) return Promise.resolve();
      const at = chunkAt(st.chunks, position);
      return at ? playChunk(at.index, at.offset) : Promise.resolve();
    },
    dispose() {
      disposed = true;
      halt();
      if (relist) clearInterval(relist);
      relist = null;
    },
  };
}

export type RecordingPlayer = ReturnType<typeof createRecordingPlayer>;
