// The assistant panel's spoken conversation: the chat controller answers through the hands-free
// loop, and talking over the voice stops the answer that is still coming.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { anthropicRound, scriptedStream } from '../../assistant/agent/testing/scriptedRounds';
import { createChatController } from '../../assistant/controller';
import { panelAnswerSource } from '../../assistant/conversation';
import { reloadAiPolicy } from '../../assistant/policy';
import { uninstallFakeBridges } from '../../testing';
import { fakeEarDictation, fakeVoice } from './testing';
import { TalkLoop, talkTiming } from './talkLoop';

const status = {
  active: 'anthropic',
  selected: 'anthropic',
  providers: [{ id: 'anthropic', hasKey: true, model: null }],
};

function setup(ending: 'end' | 'held') {
  const stream = scriptedStream([
    {
      events: anthropicRound(
        [{ text: 'Osmosis is water moving across a membrane. It goes towards more solute.' }],
        'end_turn',
      ),
      ending,
    },
  ]);
  const c = createChatController({
    runOptions: {
      providersStatus: async () => status as never,
      modelSettings: async () => ({}),
      hasCanvas: async () => false,
      hasVault: async () => false,
      university: () => null,
    },
    hasNotesFolder: async () => false,
  });
  c.setStudy({ live: true, models: null, units: [], assessments: [] });
  const chat = () => ({ ...c.state(), ...c.actions });
  const voice = fakeVoice(true);
  const ear = fakeEarDictation();
  const loop = new TalkLoop(panelAnswerSource(chat), voice, ear);
  const stop = vi.spyOn(c.actions, 'stop');
  return { ...stream, c, loop, voice, ear, stop };
}

const settle = async (loop: TalkLoop, ms: number) => {
  for (let t = 0; t < ms; t += talkTiming.tickMs) {
    await vi.advanceTimersByTimeAsync(talkTiming.tickMs);
    loop.update();
  }
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  uninstallFakeBridges();
  reloadAiPolicy();
});

describe('the spoken conversation in the panel', () => {
  it('asks the chat with the voice on and speaks the answer as it arrives', async () => {
    const { c, loop, voice, ear, sent } = setup('end');
    await loop.start();
    ear.say('what is osmosis');
    await settle(loop, talkTiming.turnEndMs + 600);
    expect(c.state().chat[0]).toMatchObject({ role: 'user', text: 'what is osmosis' });
    expect(sent).toHaveLength(1);
    expect(JSON.stringify(sent[0].body)).toMatch(/spoken|voice|out loud/i);
    expect(voice.pushed.join(' ')).toContain('Osmosis is water moving across a membrane.');
    loop.end();
  });

  it('talking over the voice cuts in: the voice stops and the unfinished answer is stopped', async () => {
    const { c, loop, voice, ear, stop } = setup('held');
    await loop.start();
    ear.say('what is osmosis');
    await settle(loop, talkTiming.turnEndMs + 600);
    voice.play('Osmosis is water moving across a membrane.');
    expect(loop.get().phase).toBe('speaking');
    ear.say('wait', false);
    loop.update();
    expect(loop.get().phase).toBe('listening');
    expect(stop).toHaveBeenCalled();
    await settle(loop, 400);
    const answer = c.state().chat.find((m) => m.role === 'ai');
    expect(answer).toMatchObject({ stopped: true });
    loop.end();
  });

  it("the voice's own words heard back do not cut in", async () => {
    const { loop, voice, ear, stop } = setup('held');
    await loop.start();
    ear.say('what is osmosis');
    await settle(loop, talkTiming.turnEndMs + 600);
    voice.play('Osmosis is water moving across a membrane.');
    ear.say('osmosis is water moving across', false);
    loop.update();
    expect(loop.get().phase).toBe('speaking');
    expect(stop).not.toHaveBeenCalled();
    loop.end();
  });
});
