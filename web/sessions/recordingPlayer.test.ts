import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createRecordingPlayer,
  prefetchAt,
  relistMs,
  tickMs,
  type AudioOut,
  type Clip,
} from './recordingPlayer';
import type { ChunkList } from './recordings';

// A clock-driven stand-in for the audio context: a clip plays as fake time passes.
function fakeOut() {
  const started: { index: number; offset: number }[] = [];
  let clock = 0;
  let current: { clip: Clip & { index: number }; t0: number; onEnded: () => void; stopped: boolean } | null =
    null;
  const out: AudioOut<Clip & { index: number }> = {
    async decode(bytes) {
      if (bytes[0] === 0) throw new Error('not audio');
      return { index: bytes[0]! - 1, duration: bytes[1]! };
    },
    start(clip, offset, onEnded) {
      started.push({ index: clip.index, offset });
      const me = { clip, t0: clock - offset, onEnded, stopped: false };
      current = me;
      return {
        stop: () => void (me.stopped = true),
        at: () => Math.min(clip.duration, clock - me.t0),
      };
    },
  };
  return {
    out: out as AudioOut,
    started,
    /** Moves the audio clock on and ends the clip when it has played through. */
    advance(seconds: number) {
      clock += seconds;
      const c = current;
      if (c && !c.stopped && clock - c.t0 >= c.clip.duration) {
        c.stopped = true;
        c.onEnded();
      }
    },
  };
}

const chunks = [
  { file: 'chunk-000.m4a', startMs: 0, durationMs: 10_000 },
  { file: 'chunk-001.m4a', startMs: 10_000, durationMs: 10_000 },
  { file: 'chunk-002.m4a', startMs: 20_000, durationMs: 4_000 },
];

function setup(list: Partial<ChunkList> = {}, bad: number[] = []) {
  const audio = fakeOut();
  const answer = { id: 'rec-1', startedAt: 0, chunks, live: false, ...list };
  const listed = vi.fn(async () => answer);
  const fetched = vi.fn(async (_id: string, index: number) =>
    bad.includes(index)
      ? new Uint8Array([0])
      : new Uint8Array([index + 1, answer.chunks[index]!.durationMs / 1000]),
  );
  const player = createRecordingPlayer('rec-1', { list: listed, fetch: fetched, out: () => audio.out });
  return { player, audio, listed, fetched, answer };
}

async function play(seconds: number, audio: ReturnType<typeof fakeOut>) {
  for (let t = 0; t < seconds; t += tickMs / 1000) {
    audio.advance(tickMs / 1000);
    await vi.advanceTimersByTimeAsync(tickMs);
  }
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the recording player', () => {
  it('plays chunk after chunk, fetching each once and the next at 70% of the current', async () => {
    const { player, audio, fetched } = setup();
    await player.load();
    expect(player.getState()).toMatchObject({ loaded: true, total: 24, live: false });
    await player.play();
    expect(fetched.mock.calls.map((c) => c[1])).toEqual([0]);
    await play(10 * prefetchAt - 1, audio);
    expect(fetched.mock.calls.map((c) => c[1])).toEqual([0]);
    await play(1.5, audio);
    expect(fetched.mock.calls.map((c) => c[1])).toEqual([0, 1]);
    await play(2.5, audio);
    expect(audio.started.map((s) => s.index)).toEqual([0, 1]);
    expect(player.getState().position).toBeGreaterThanOrEqual(10);
    await play(15, audio);
    expect(player.getState()).toMatchObject({ playing: false, position: 24 });
    expect(fetched.mock.calls.map((c) => c[1])).toEqual([0, 1, 2]);

    // Playing again from the end starts over, with every chunk already fetched.
    await player.play();
    expect(audio.started.at(-1)).toEqual({ index: 0, offset: 0 });
    expect(fetched).toHaveBeenCalledTimes(3);
  });

  it('seeks into the chunk that holds the time, and keeps the place when paused', async () => {
    const { player, audio } = setup();
    await player.load();
    await player.seek(13.5);
    expect(audio.started).toEqual([]);
    await player.play();
    expect(audio.started).toEqual([{ index: 1, offset: 3.5 }]);
    await play(1, audio);
    player.pause();
    const at = player.getState().position;
    expect(at).toBeCloseTo(14.5, 1);
    await play(3, audio);
    expect(player.getState()).toMatchObject({ playing: false, position: at });
    await player.seek(-3);
    expect(player.getState().position).toBe(0);
    await player.seek(99);
    expect(player.getState().position).toBe(24);
  });

  it('says so when a chunk cannot be played', async () => {
    const { player } = setup({}, [1]);
    await player.load();
    await player.seek(12);
    await player.play();
    expect(player.getState()).toMatchObject({ playing: false, failed: true });
  });

  it('reads the list again every 10 s while recording, and stops once it is finished', async () => {
    const { player, listed, answer } = setup({ chunks: [], live: true });
    await player.load();
    expect(player.getState()).toMatchObject({ chunks: [], live: true });
    await vi.advanceTimersByTimeAsync(relistMs);
    expect(listed).toHaveBeenCalledTimes(2);
    answer.chunks = chunks.slice(0, 1);
    answer.live = false;
    await vi.advanceTimersByTimeAsync(relistMs);
    expect(player.getState()).toMatchObject({ live: false, total: 10 });
    await vi.advanceTimersByTimeAsync(relistMs * 3);
    expect(listed).toHaveBeenCalledTimes(3);
    player.dispose();
  });
});
