import { describe, expect, it } from 'vitest';
import { Ear } from './ear';
import { fakeClock, fakeEarDictation } from './testing';

const { now, pass } = fakeClock(10_000);

function setup() {
  const dictation = fakeEarDictation();
  const heard: [string, number, number][] = [];
  const ear = new Ear((t, a, b) => heard.push([t, a, b]), 2000, dictation, now);
  return { dictation, heard, ear };
}

describe('the ear', () => {
  it('hands over one word after two seconds of quiet, and stops listening', async () => {
    const { dictation, heard, ear } = setup();
    await ear.listen();
    dictation.say('osmosis', false, 'a');
    await pass(1950);
    expect(heard).toEqual([]);
    await pass(300);
    expect(heard).toEqual([['osmosis', 10_000, 12_250]]);
    expect(ear.state.get()).toMatchObject({ listening: false, heard: '' });
    expect(dictation.stops).toBe(1);
  });

  it('waits while a partial keeps changing, and joins finals and the partial', async () => {
    const { dictation, heard, ear } = setup();
    await ear.listen();
    dictation.say('water moves', true, 'a');
    for (const text of ['towards', 'towards more', 'towards more solute']) {
      dictation.say(text, false, 'b');
      await pass(1500);
    }
    expect(ear.state.get().heard).toBe('water moves towards more solute');
    expect(heard).toEqual([]);
    dictation.say('towards more solute', true, 'b');
    await pass(2200);
    expect(heard.map((h) => h[0])).toEqual(['water moves towards more solute']);
  });

  it('never calls back for an empty final, and close forgets without calling back', async () => {
    const { dictation, heard, ear } = setup();
    await ear.listen();
    dictation.say('  ', true);
    await pass(5000);
    dictation.say('half', false);
    ear.close();
    await pass(5000);
    expect(heard).toEqual([]);
    expect(ear.state.get()).toMatchObject({ listening: false, heard: '', error: null });
  });

  it('says why the microphone stopped', async () => {
    const { dictation, ear } = setup();
    await ear.listen();
    dictation.options!.onError('permission_denied');
    expect(ear.state.get().listening).toBe(false);
    expect(ear.state.get().error).toMatch(/^Lumora isn't allowed to use the microphone\./);
    await ear.listen();
    dictation.options!.onError('interrupted');
    expect(ear.state.get().error).toBe('The microphone stopped. Press Talk to try again.');
  });
});
