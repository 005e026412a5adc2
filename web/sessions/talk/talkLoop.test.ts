import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DictationOptions, Segment } from '../dictation';
import type { SpeakOptions, VoiceStream } from '../../voice';
import { TalkLoop, stillBusyText, type AnswerProgress, type AnswerSource, type TalkPlayer } from './talkLoop';

/** A recogniser whose segments the test says. */
interface FakeDictation {
  options: DictationOptions | null;
  stopped: number;
  n: number;
  start(options: DictationOptions): Promise<{ stop: () => Promise<void> }>;
  say(text: string, final?: boolean, id?: string): string;
}

function fakeDictation(): FakeDictation {
  const d: FakeDictation = {
    options: null as DictationOptions | null,
    stopped: 0,
    n: 0,
    async start(options: DictationOptions) {
      d.options = options;
      return { stop: async () => void d.stopped++ };
    },
    say(text: string, final = true, id = `s${++d.n}`) {
      d.options!.onSegment({ id, text, final, startedAt: 0 } as Segment);
      return id;
    },
  };
  return d;
}

/** A voice that plays each pushed sentence when told to, or finishes at once when not ready. */
function fakePlayer(ready = true) {
  const p = {
    pushed: [] as string[],
    stops: 0,
    current: null as null | { options: SpeakOptions; finish: (v: boolean) => void; ended: boolean },
    stream(options: SpeakOptions = {}): VoiceStream {
      let finish: (v: boolean) => void = () => {};
      const done = new Promise<boolean>((r) => (finish = r));
      const s = { options, finish, ended: false };
      p.current = s;
      if (!ready) finish(true);
      return {
        push: (t) => p.pushed.push(t),
        end: () => (s.ended = true),
        done,
      };
    },
    play(sentence: string) {
      p.current!.options.onSentence?.(sentence, 0);
    },
    stop() {
      p.stops++;
      p.current?.finish(false);
    },
    close() {},
  };
  return p;
}

/** A host whose answer the test writes. */
function scriptedSource() {
  const s = {
    asked: [] as string[],
    cancels: 0,
    busy: 0,
    progress: null as AnswerProgress | null,
    ask(q: string) {
      if (s.busy > 0) {
        s.busy--;
        return false;
      }
      s.asked.push(q);
      s.progress = null;
      return true;
    },
    answerTo: () => s.progress,
    cancel: () => void s.cancels++,
  };
  return s satisfies AnswerSource;
}

let now = 0;
const clock = () => now;
async function pass(ms: number) {
  now += ms;
  await vi.advanceTimersByTimeAsync(ms);
}

function setup(ready = true) {
  const dictation = fakeDictation();
  const player = fakePlayer(ready);
  const source = scriptedSource();
  const loop = new TalkLoop(source, player as TalkPlayer, dictation, clock);
  const answer = async (text: string, done: boolean) => {
    source.progress = { text, done };
    loop.update();
    await vi.advanceTimersByTimeAsync(0);
  };
  return { dictation, player, source, loop, answer };
}

beforeEach(() => {
  vi.useFakeTimers();
  now = 1_000_000;
});
afterEach(() => vi.useRealTimers());

describe('TalkLoop turns', () => {
  it('asks after 1.1 s of quiet, speaks the answer as it streams, and listens again', async () => {
    const { dictation, player, source, loop, answer } = setup();
    await loop.start();
    expect(loop.phase).toBe('listening');
    dictation.say('what is osmosis', false, 'a');
    expect(loop.get().heard).toBe('what is osmosis');
    await pass(1000);
    expect(source.asked).toEqual([]);
    await pass(240);
    expect(source.asked).toEqual(['what is osmosis']);
    expect(loop.get()).toMatchObject({ phase: 'thinking', heard: '' });

    await answer('Osmosis is water moving. It goes tow', false);
    expect(player.pushed).toEqual(['Osmosis is water moving.']);
    player.play('Osmosis is water moving.');
    expect(loop.get()).toMatchObject({ phase: 'speaking', sentence: 'Osmosis is water moving.' });
    await answer('Osmosis is water moving. It goes towards more solute.', true);
    expect(player.pushed).toEqual(['Osmosis is water moving.', ' It goes towards more solute.']);
    expect(player.current!.ended).toBe(true);
    player.current!.finish(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(loop.get()).toMatchObject({ phase: 'listening', sentence: '', level: 0 });

    // The partial segment's words were used; only new words of it make the next question.
    dictation.say('what is osmosis and diffusion', false, 'a');
    await pass(1300);
    expect(source.asked).toEqual(['what is osmosis', 'and diffusion']);
  });

  it('retries a busy host five times, then says so', async () => {
    const { dictation, source, loop } = setup();
    source.busy = 99;
    await loop.start();
    dictation.say('tell me about cells');
    await pass(1200);
    for (let i = 0; i < 5; i++) await pass(400);
    expect(loop.get()).toMatchObject({ phase: 'listening', error: stillBusyText });
    expect(source.busy).toBe(99 - 6);
  });

  it('shows a host failure and a cut-off message and keeps listening', async () => {
    const { dictation, player, source, loop } = setup();
    await loop.start();
    dictation.say('first question');
    await pass(1200);
    source.progress = { text: '', done: true, failed: 'No key for Claude.' };
    loop.update();
    expect(loop.get()).toMatchObject({ phase: 'listening', error: 'No key for Claude.' });

    dictation.say('second question');
    await pass(1200);
    source.progress = { text: 'Half an answer.', done: true, cutOff: 'That reply was cut off.' };
    loop.update();
    player.current!.finish(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(loop.get()).toMatchObject({ phase: 'listening', error: 'That reply was cut off.' });
  });
});

describe('TalkLoop barge-in', () => {
  async function speaking() {
    const t = setup();
    await t.loop.start();
    t.dictation.say('what is osmosis');
    await pass(1200);
    await t.answer('Osmosis moves water across the membrane. More on that', false);
    t.player.play('Osmosis moves water across the membrane.');
    return t;
  }

  it('takes the voice heard back as echo, and drops it', async () => {
    const { dictation, player, source, loop } = await speaking();
    dictation.say('osmosis moves water', false);
    await pass(1300);
    expect(loop.phase).toBe('speaking');
    expect(player.stops).toBe(0);
    player.current!.finish(true);
    await vi.advanceTimersByTimeAsync(0);
    await pass(1300);
    expect(source.asked).toEqual(['what is osmosis']);
  });

  it('cuts the voice off mid-sentence for two own words and asks them at the end of the turn', async () => {
    const { dictation, player, source, loop } = await speaking();
    dictation.say('across the what about', false, 'b');
    expect(player.stops).toBe(1);
    expect(source.cancels).toBe(1);
    expect(loop.get()).toMatchObject({ phase: 'listening', heard: 'what about', sentence: '', reply: '' });
    dictation.say('across the what about plants', true, 'b');
    await pass(1200);
    expect(source.asked.at(-1)).toBe('what about plants');
  });

  it('does not cancel an answer that has finished arriving', async () => {
    const { dictation, source, loop, answer } = await speaking();
    await answer('Osmosis moves water across the membrane. More on that later.', true);
    loop.interrupt();
    expect(loop.phase).toBe('listening');
    expect(source.cancels).toBe(0);
    void dictation;
  });

  it('compares words heard within 1.5 s after the voice falls quiet with its text, and not after', async () => {
    const { dictation, player, source, loop } = await speaking();
    player.current!.finish(true);
    await vi.advanceTimersByTimeAsync(0);
    now += 1000;
    dictation.say('the membrane');
    await pass(1200);
    expect(source.asked).toEqual(['what is osmosis']);
    expect(loop.phase).toBe('listening');
    now += 2000;
    dictation.say('the membrane');
    await pass(1200);
    expect(source.asked).toEqual(['what is osmosis', 'the membrane']);
  });

  it('holds a question cancelled while thinking and asks it with the new words', async () => {
    const { dictation, source, loop } = setup();
    await loop.start();
    dictation.say('what is entropy');
    await pass(1200);
    expect(loop.phase).toBe('thinking');
    dictation.say('in simple terms');
    expect(source.cancels).toBe(1);
    expect(loop.phase).toBe('listening');
    await pass(1200);
    expect(source.asked).toEqual(['what is entropy', 'what is entropy in simple terms']);
  });
});

describe('TalkLoop edges', () => {
  it('with the voice not ready returns to listening as soon as the first part arrives', async () => {
    const { dictation, player, loop, answer } = setup(false);
    await loop.start();
    dictation.say('hello there');
    await pass(1200);
    await answer('Hi. How can I help', false);
    expect(loop.get()).toMatchObject({ phase: 'listening', reply: 'Hi. How can I help' });
    // The loop stops following that answer: nothing more is queued for the silent voice.
    await answer('Hi. How can I help?', true);
    expect(player.pushed).toEqual(['Hi.']);
    expect(loop.phase).toBe('listening');
  });

  it('speaks nothing of an answer that is only a code block and listens again', async () => {
    const { dictation, player, loop, answer } = setup();
    await loop.start();
    dictation.say('show me code');
    await pass(1200);
    await answer('```\nx = 1\n```', true);
    expect(player.pushed).toEqual([]);
    player.current!.finish(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(loop.phase).toBe('listening');
  });

  it('asks nothing for silence, fillers or numbers', async () => {
    const { dictation, source, loop } = setup();
    await loop.start();
    await pass(5000);
    dictation.say('um uh 42');
    await pass(1300);
    expect(source.asked).toEqual([]);
    expect(loop.get().heard).toBe('');
  });

  it('reports a microphone that cannot start or stops, and ends the loop', async () => {
    const player = fakePlayer();
    const loop = new TalkLoop(
      scriptedSource(),
      player as TalkPlayer,
      {
        start: async () => {
          throw new Error('no input');
        },
      },
      clock,
    );
    await loop.start();
    expect(loop.get()).toMatchObject({ phase: 'off', error: 'The microphone could not start: no input' });

    const t = setup();
    await t.loop.start();
    t.dictation.options!.onError('audio_engine');
    expect(t.loop.get()).toMatchObject({
      phase: 'off',
      error: 'The microphone stopped. Press Speak to start again.',
    });
    expect(t.dictation.stopped).toBe(1);
  });
});
