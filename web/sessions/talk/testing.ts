// Stand-ins for the spoken modes' tests: a recogniser the test speaks into and a voice that is
// either not ready (every stream finishes at once) or plays when told.
import { afterEach, beforeEach, vi } from 'vitest';
import type { DictationOptions, Segment } from '../dictation';
import type { SpeakOptions, VoiceStream } from '../../voice';
import type { EarDictation } from './ear';
import type { SpeakerPlayer } from './speaker';

export interface FakeEarDictation extends EarDictation {
  options: DictationOptions | null;
  starts: number;
  stops: number;
  say(text: string, final?: boolean, id?: string): void;
}

export function fakeEarDictation(): FakeEarDictation {
  let n = 0;
  const d: FakeEarDictation = {
    options: null,
    starts: 0,
    stops: 0,
    availability: async () => 'available',
    async start(options) {
      d.options = options;
      d.starts++;
      return { stop: async () => void d.stops++ };
    },
    say(text, final = true, id = `s${++n}`) {
      d.options?.onSegment({ id, text, final, startedAt: 0 } as Segment);
    },
  };
  return d;
}

export interface FakeVoice extends SpeakerPlayer {
  pushed: string[];
  said: string[];
  finish(played: boolean): void;
  play(sentence: string): void;
}

export function fakeVoice(ready = false): FakeVoice {
  let current: { options: SpeakOptions; finish: (v: boolean) => void } | null = null;
  const v: FakeVoice = {
    pushed: [],
    said: [],
    async say(text) {
      v.said.push(text);
      return true;
    },
    stream(options: SpeakOptions = {}): VoiceStream {
      current?.finish(false);
      let finish: (x: boolean) => void = () => {};
      const done = new Promise<boolean>((r) => (finish = r));
      current = { options, finish };
      if (!ready) finish(true);
      return { push: (t) => v.pushed.push(t), end: () => {}, done };
    },
    finish: (played) => current?.finish(played),
    play: (sentence) => current?.options.onSentence?.(sentence, 0),
    stop: () => current?.finish(false),
    close: () => {},
  };
  return v;
}

/**
 * Fake timers for every test of the file, and a clock that starts each test at `start`; `pass`
 * moves the clock and the timers together.
 */
export function fakeClock(start: number) {
  let time = start;
  beforeEach(() => {
    vi.useFakeTimers();
    time = start;
  });
  afterEach(() => vi.useRealTimers());
  return {
    now: () => time,
    async pass(ms: number) {
      time += ms;
      await vi.advanceTimersByTimeAsync(ms);
    },
  };
}
