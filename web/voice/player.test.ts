import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { samplesOf } from './commands';
import { voicePackState } from './pack';
import { levelOf, speak } from './player';
import { installFakeAudio, type FakeAudioContext } from './testing/fakeAudio';
import { installFakeVoice, sampleBytes, type FakeVoice } from './testing/fakeVoice';
import type { VoicePrefs } from './voices';

let voice: FakeVoice;
let audio: ReturnType<typeof installFakeAudio>;
let prefs: VoicePrefs;
let player: speak;

const ctx = (): FakeAudioContext => audio.context();
const until = (check: () => void) => vi.waitFor(check, { timeout: 2000, interval: 1 });
/** Lets every pending promise of the player run. */
const settled = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  voice = installFakeVoice();
  audio = installFakeAudio();
  prefs = { voice: 'vessa', speed: 1 };
  player = new speak(() => prefs);
  voicePackState.set({ state: 'ready' });
});

afterEach(() => {
  voicePackState.reset();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('say', () => {
  it('plays each sentence in turn, synthesising the next while one plays', async () => {
    const started: [string, number][] = [];
    const done = player.say('One. Two. Three.', { onSentence: (s, i) => started.push([s, i]) });

    await until(() => expect(voice.spoken()).toEqual(['One.']));
    voice.speaks[0].answer(3);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    // The second sentence is on its way while the first still plays.
    expect(voice.spoken()).toEqual(['One.', 'Two.']);
    const first = ctx().sounding()[0];
    expect(first.buffer).toMatchObject({ numberOfChannels: 1, length: 3, sampleRate: 24000 });
    expect(Array.from(first.buffer!.data)).toEqual([0.5, 1.5, 2.5]);
    expect(first.connectedTo).toBe(ctx().analysers[0]);
    expect(ctx().analysers[0]).toMatchObject({ fftSize: 512, connectedTo: ctx().destination });
    expect(ctx().state).toBe('running');

    voice.speaks[1].answer(2);
    await settled();
    expect(ctx().sounding()).toEqual([first]);
    first.end();
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    expect(voice.spoken()).toEqual(['One.', 'Two.', 'Three.']);
    ctx().sounding()[0].end();
    voice.speaks[2].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();

    await expect(done).resolves.toBe(true);
    expect(started).toEqual([
      ['One.', 0],
      ['Two.', 1],
      ['Three.', 2],
    ]);
    // One request at a time: never more than the sentence playing and the next.
    expect(voice.bridge.callsTo('voice_speak')).toHaveLength(3);
  });

  it('cuts off the sentence that is playing when a new say or stream starts, so one voice speaks', async () => {
    const first = player.say('Old news. More old news.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(4);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    const old = ctx().sounding()[0];

    const second = player.say('Fresh news.');
    expect(old.stopped).toBe(true);
    expect(ctx().sounding()).toEqual([]);
    await expect(first).resolves.toBe(false);

    await until(() => expect(voice.spoken()).toContain('Fresh news.'));
    voice.speaks.find((s) => s.text === 'More old news.')?.answer(4);
    voice.speaks.find((s) => s.text === 'Fresh news.')!.answer(2);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    const fresh = ctx().sounding()[0];
    expect(fresh.buffer!.length).toBe(2);

    const stream = player.stream();
    expect(fresh.stopped).toBe(true);
    expect(ctx().sounding()).toEqual([]);
    await expect(second).resolves.toBe(false);
    stream.end();
    await expect(stream.done).resolves.toBe(true);
  });

  it.each([
    ['stop while the second sentence is synthesised: the third is never asked for', 'before'],
    ['stop while the second sentence plays: the third arrives and is dropped', 'playing'],
  ])('%s', async (_name, when) => {
    const done = player.say('A. B. C.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await until(() => expect(voice.spoken()).toEqual(['A.', 'B.']));
    if (when === 'before') {
      player.stop();
      voice.speaks[1].answer(1);
      await expect(done).resolves.toBe(false);
      await settled();
      expect(voice.spoken()).toEqual(['A.', 'B.']);
    } else {
      voice.speaks[1].answer(1);
      await until(() => expect(voice.spoken()).toEqual(['A.', 'B.', 'C.']));
      player.stop();
      await expect(done).resolves.toBe(false);
      voice.speaks[2].answer(5);
      await settled();
    }
    expect(ctx().sources).toHaveLength(when === 'before' ? 1 : 2);
    expect(ctx().sounding()).toEqual([]);
  });

  it('skips a sentence with no samples without telling onSentence', async () => {
    const started: string[] = [];
    const done = player.say('Silent. Loud.', { onSentence: (s) => started.push(s) });
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(0);
    await until(() => expect(voice.speaks).toHaveLength(2));
    voice.speaks[1].answer(2);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(done).resolves.toBe(true);
    expect(started).toEqual(['Loud.']);
    expect(ctx().sources).toHaveLength(1);
  });

  it('reads the preferences for every sentence: a change applies from the next one asked for', async () => {
    const done = player.say('A. B. C.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(1);
    await until(() => expect(voice.speaks).toHaveLength(2));
    prefs = { voice: 'bm_george', speed: 1.25 };
    voice.speaks[1].answer(1);
    ctx().sounding()[0].end();
    await until(() => expect(voice.speaks).toHaveLength(3));
    voice.speaks[2].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(done).resolves.toBe(true);
    expect(voice.bridge.callsTo('voice_speak')).toEqual([
      { text: 'A.', voice: 'vessa', speed: 1 },
      { text: 'B.', voice: 'vessa', speed: 1 },
      { text: 'C.', voice: 'bm_george', speed: 1.25 },
    ]);
  });

  it.each([
    ['a text that is only code', '```\nconst x = 1;\n```', 'ready'],
    ['a text of white space', '  \n ', 'ready'],
    ['while the pack downloads', 'Hello there.', 'downloading'],
    ['while the pack is missing', 'Hello there.', 'missing'],
  ] as const)('answers true at once and plays nothing for %s', async (_name, text, state) => {
    voicePackState.set(
      state === 'downloading'
        ? { state, progress: 0.5 }
        : state === 'missing'
          ? { state, reason: 'removed' }
          : { state },
    );
    await expect(player.say(text)).resolves.toBe(true);
    expect(voice.bridge.calls).toEqual([]);
  });

  it('still ends the playback before it when it has nothing to say', async () => {
    const first = player.say('Playing now.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(3);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    voicePackState.set({ state: 'downloading', progress: 0.1 });
    await expect(player.say('Anything.')).resolves.toBe(true);
    await expect(first).resolves.toBe(false);
    expect(ctx().sounding()).toEqual([]);
  });

  it('a failed synthesis warns, answers true and leaves the player usable', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const done = player.say('Broken.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].fail("Vessa's voice is busy.");
    await expect(done).resolves.toBe(true);
    expect(warn).toHaveBeenCalledWith("Vessa's voice could not play", expect.anything());

    const again = player.say('Fine.');
    await until(() => expect(voice.speaks).toHaveLength(2));
    voice.speaks[1].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(again).resolves.toBe(true);
  });

  it('a failure after another request took over answers false', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const done = player.say('Broken.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    player.stop();
    voice.speaks[0].fail('That is too long to say in one go.');
    await expect(done).resolves.toBe(false);
  });
});

describe('stream', () => {
  it('speaks pushed text in push order and settles true after end', async () => {
    const started: [string, number][] = [];
    const s = player.stream({ onSentence: (t, i) => started.push([t, i]) });
    s.push('First part. Second');
    s.push('```\ncode\n```');
    s.push(' part.');
    s.end();
    await until(() => expect(voice.spoken()).toEqual(['First part.']));
    voice.speaks[0].answer(1);
    await until(() => expect(voice.spoken()).toEqual(['First part.', 'Second']));
    voice.speaks[1].answer(0);
    ctx().sounding()[0].end();
    await until(() => expect(voice.spoken()).toEqual(['First part.', 'Second', 'part.']));
    voice.speaks[2].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(s.done).resolves.toBe(true);
    expect(started).toEqual([
      ['First part.', 0],
      ['part.', 1],
    ]);
    // The code block was never sent to be cut into sentences.
    expect(voice.bridge.callsTo('voice_sentences')).toEqual([
      { text: 'First part. Second' },
      { text: 'part.' },
    ]);
  });

  it('waits for text and settles false when stopped while waiting; later text is dropped', async () => {
    const s = player.stream();
    await settled();
    player.stop();
    await expect(s.done).resolves.toBe(false);
    s.push('Too late.');
    s.end();
    await settled();
    expect(voice.bridge.calls).toEqual([]);
  });

  it('a push that cannot be cut is dropped and the stream goes on', async () => {
    let fail = true;
    voice.bridge.handle('voice_sentences', (args) => {
      if (fail) {
        fail = false;
        throw new Error('no sentences');
      }
      return [(args as { text: string }).text];
    });
    const s = player.stream();
    s.push('Lost.');
    s.push('Kept.');
    s.end();
    await until(() => expect(voice.spoken()).toEqual(['Kept.']));
    voice.speaks[0].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(s.done).resolves.toBe(true);
  });

  it('settles true at once without a ready pack', async () => {
    voicePackState.set({ state: 'missing', reason: 'waiting' });
    const s = player.stream();
    s.push('Hello.');
    await expect(s.done).resolves.toBe(true);
    expect(voice.bridge.callsTo('voice_speak')).toEqual([]);
  });
});

describe('the level meter', () => {
  it.each([
    [128, 0],
    [144, 0.5],
    [160, 1],
    [0, 1],
  ])('bytes all %i read as level %f', (byte, level) => {
    expect(levelOf(new Uint8Array(256).fill(byte))).toBeCloseTo(level);
  });

  it('reports the level every 33 ms while speaking and 0 at the end', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const levels: number[] = [];
    const done = player.say('Loud.', { onLevel: (l) => levels.push(l) });
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(1);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().analysers[0].bytes = 144;
    vi.advanceTimersByTime(99);
    expect(levels).toEqual([0.5, 0.5, 0.5]);
    ctx().sounding()[0].end();
    await expect(done).resolves.toBe(true);
    expect(levels.at(-1)).toBe(0);
    vi.advanceTimersByTime(200);
    expect(levels).toHaveLength(4);
  });

  it('a request that takes over stops the meter of the one before', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const levels: number[] = [];
    void player.say('Loud.', { onLevel: (l) => levels.push(l) });
    await until(() => expect(voice.speaks).toHaveLength(1));
    player.stop();
    expect(levels).toEqual([0]);
    vi.advanceTimersByTime(200);
    expect(levels).toEqual([0]);
  });
});

describe('close', () => {
  it('stops, closes the audio context and frees the engine', async () => {
    const done = player.say('Bye.');
    await until(() => expect(voice.speaks).toHaveLength(1));
    voice.speaks[0].answer(2);
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    const context = ctx();
    await player.close();
    await expect(done).resolves.toBe(false);
    expect(context.state).toBe('closed');
    expect(voice.bridge.callsTo('voice_unload')).toHaveLength(1);

    // The next request makes a new context.
    const next = player.say('Back.');
    await until(() => expect(voice.speaks).toHaveLength(2));
    voice.speaks[1].answer(1);
    await until(() => expect(ctx()).not.toBe(context));
    await until(() => expect(ctx().sounding()).toHaveLength(1));
    ctx().sounding()[0].end();
    await expect(next).resolves.toBe(true);
  });
});

describe('samplesOf', () => {
  it('reads little-endian floats, from a buffer or a view at an offset, dropping a partial sample', () => {
    expect(Array.from(samplesOf(sampleBytes(2)))).toEqual([0.5, 1.5]);
    const padded = new Uint8Array(3 + 8 + 2);
    padded.set(new Uint8Array(sampleBytes(2)), 3);
    expect(Array.from(samplesOf(padded.subarray(3)))).toEqual([0.5, 1.5]);
    expect(samplesOf(new ArrayBuffer(0))).toHaveLength(0);
    expect(samplesOf(null)).toHaveLength(0);
  });
});
