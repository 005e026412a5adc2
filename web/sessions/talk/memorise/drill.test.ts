import { describe, expect, it } from 'vitest';
import { Ear } from '../ear';
import { Speaker } from '../speaker';
import { fakeClock, fakeEarDictation, fakeVoice } from '../testing';
import { newRun, type MemoriseRun } from './align';
import { MemoriseDrill } from './drill';
import { scriptLines } from './script';

const { now, pass } = fakeClock(1000);

function setup(text: string) {
  const lines = scriptLines(text);
  let run: MemoriseRun | null = newRun(lines);
  const dictation = fakeEarDictation();
  const voice = fakeVoice();
  const drill = new MemoriseDrill(
    () => lines,
    { get: () => run, set: (r) => (run = r) },
    {
      ear: new Ear(() => {}, 1800, dictation, now),
      speaker: new Speaker(voice),
      wait: async () => {},
    },
  );
  return { lines, run: () => run!, dictation, voice, drill };
}

async function say(d: ReturnType<typeof fakeEarDictation>, text: string, quiet = 2000) {
  await pass(10);
  d.say(text);
  await pass(quiet);
}

describe('memorise line by line', () => {
  it('reads new lines, fades the help as each is said right, and says when all are learnt', async () => {
    const { dictation, voice, drill, run } = setup('Go forward. Turn left.');
    const done = drill.lineByLine();
    await say(dictation, 'go forward');
    expect(run().lines[0]).toMatchObject({ cue: 1, tries: 1 });
    await say(dictation, 'turn right');
    expect(run().queue).toEqual(['l0', 'l1']);
    // From here on both lines are said right: three more tries each reach "From memory", one more learns it.
    for (let i = 0; i < 9; i++) {
      const next = run().queue[0];
      await say(dictation, next === 'l0' ? 'go forward' : 'turn left');
    }
    await done;
    expect(run().lines.every((l) => l.mastered)).toBe(true);
    expect(run().queue).toEqual([]);
    expect(voice.said.slice(0, 4)).toEqual(['Go forward.', 'Perfect.', 'Turn left.', 'One word off.']);
    expect(voice.said.at(-1)).toBe('You know every line. Try the whole thing from memory.');
    expect(voice.said.filter((t) => t === 'Go forward.')).toHaveLength(1);
    expect(drill.state.get()).toMatchObject({ live: false, phase: 'idle' });
  });

  it('stops at End without recording the try being listened for', async () => {
    const { dictation, drill, run } = setup('Go forward. Turn left.');
    void drill.lineByLine();
    await pass(10);
    drill.stop();
    dictation.say('go forward');
    await pass(3000);
    expect(run().lines[0].tries).toBe(0);
    expect(drill.state.get().live).toBe(false);
  });
});

describe('the whole thing from memory', () => {
  it('hands the recital over after six seconds of quiet, or at once on End', async () => {
    const { dictation, drill } = setup('Go forward. Turn left.');
    void drill.wholeThing();
    await say(dictation, 'go forward', 5000);
    expect(drill.state.get().whole).toBeNull();
    await pass(1200);
    expect(drill.state.get().whole?.perLine.map((l) => l.score)).toEqual([1, 0]);

    void drill.wholeThing();
    await pass(10);
    dictation.say('go forward turn left');
    drill.finishRecital();
    await pass(10);
    expect(drill.state.get()).toMatchObject({ live: false, whole: { score: 1 } });
  });

  it('ends on End when nothing was heard, instead of waiting for words', async () => {
    const { dictation, drill } = setup('Go forward.');
    void drill.wholeThing();
    await pass(10);
    drill.finishRecital();
    expect(drill.state.get()).toMatchObject({ live: false, phase: 'idle', whole: null });
    expect(dictation.stops).toBe(1);
  });
});
