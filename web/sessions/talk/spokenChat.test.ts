import { describe, expect, it, vi } from 'vitest';
import type { AgentEvent, AgentTurnResult } from '../../assistant/agent/loop';
import type { AgentInput } from '../../assistant/agent/request';
import { Ear } from './ear';
import { Speaker } from './speaker';
import { callMessages, SpokenChat, type RunTurn } from './spokenChat';
import { fakeClock, fakeEarDictation, fakeVoice } from './testing';

/** A provider that answers each request with the next scripted reply, in the pieces given. */
function scriptedProvider(replies: (string[] | Error)[]) {
  const inputs: AgentInput[] = [];
  const pending: {
    pieces: string[];
    onEvent: (e: AgentEvent) => void;
    resolve: (r: AgentTurnResult) => void;
  }[] = [];
  const run: RunTurn = (input, onEvent, signal) => {
    inputs.push(input);
    const next = replies.shift() ?? ['Nothing more.'];
    return new Promise((resolve, reject) => {
      signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      if (next instanceof Error) return void queueMicrotask(() => reject(next));
      pending.push({ pieces: next, onEvent, resolve });
    });
  };
  /** Streams the oldest open reply; all of it, or only its first n pieces. */
  const stream = async (n?: number) => {
    const p = pending[0];
    const out = n === undefined ? p.pieces.splice(0) : p.pieces.splice(0, n);
    for (const delta of out) p.onEvent({ type: 'text', delta });
    if (p.pieces.length === 0) {
      pending.shift();
      p.resolve({ text: (p as { all?: string }).all ?? '', trace: [] } as unknown as AgentTurnResult);
    }
    await vi.advanceTimersByTimeAsync(0);
  };
  return { run, inputs, stream, pending };
}

const { now, pass } = fakeClock(50_000);

function setup(replies: (string[] | Error)[], ready = false) {
  const dictation = fakeEarDictation();
  const voice = fakeVoice(ready);
  const provider = scriptedProvider(replies);
  // The final text is what streamed, as the agent loop answers it.
  const run: RunTurn = async (input, onEvent, signal) => {
    let all = '';
    const r = await provider.run(input, (e) => (e.type === 'text' && (all += e.delta), onEvent(e)), signal);
    return { ...r, text: all };
  };
  const chat = new SpokenChat("Let's start. Ask me to explain something.", {
    run,
    ear: new Ear(() => {}, 2000, dictation, now),
    speaker: new Speaker(voice),
    clock: now,
  });
  return { chat, dictation, voice, provider };
}

describe('a spoken call', () => {
  it('runs two turns hands-free with the voice not ready, and judges the student turn', async () => {
    const { chat, dictation, voice, provider } = setup([
      ['Explain osmosis.', '\nVERDICT: right'],
      [
        'Partly right. You missed the solute.\nVERDICT: partly\nCARD: Osmosis moves water towards? || More solute.',
      ],
    ]);
    chat.begin('BRIEF');
    expect(chat.state.get().phase).toBe('thinking');
    await provider.stream();
    // Vessa's first turn judges nothing: there is no student turn to carry the verdict.
    expect(chat.state.get().turns).toEqual([{ who: 'vessa', text: 'Explain osmosis.', at: 50_000 }]);
    expect(chat.state.get().phase).toBe('listening');
    expect(voice.pushed).toEqual(['Explain osmosis.']);

    dictation.say('water moves across a membrane');
    await pass(2200);
    expect(provider.inputs[1].messages).toEqual([
      { role: 'user', content: "BRIEF\n\nLet's start. Ask me to explain something." },
      { role: 'assistant', content: 'Explain osmosis.' },
      { role: 'user', content: 'water moves across a membrane' },
    ]);
    await provider.stream();
    const turns = chat.state.get().turns;
    expect(turns.map((t) => [t.who, t.text, t.verdict ?? null])).toEqual([
      ['vessa', 'Explain osmosis.', null],
      ['you', 'water moves across a membrane', 'partly'],
      ['vessa', 'Partly right. You missed the solute.', null],
    ]);
    expect(turns[2].card).toEqual({ front: 'Osmosis moves water towards?', back: 'More solute.' });
    // Spoken as it came, without its tag lines.
    expect(voice.pushed.slice(1).join('')).toBe('Partly right. You missed the solute.');
    expect(chat.end()).toHaveLength(3);
    expect(chat.state.get()).toMatchObject({ phase: 'idle', started: false });
  });

  it('speaks while the answer streams and, interrupted, keeps what had arrived and listens', async () => {
    const { chat, voice, provider, dictation } = setup(
      [['Osmosis is water moving. ', 'It goes tow', 'ards.']],
      true,
    );
    chat.begin('BRIEF');
    await provider.stream(2);
    expect(chat.state.get().reply).toBe('Osmosis is water moving. It goes tow');
    expect(voice.pushed).toEqual(['Osmosis is water moving.']);
    voice.play('Osmosis is water moving.');
    expect(chat.state.get().phase).toBe('speaking');
    chat.interrupt();
    await vi.advanceTimersByTimeAsync(0);
    expect(chat.state.get()).toMatchObject({ phase: 'listening', reply: '' });
    expect(chat.state.get().turns.map((t) => t.text)).toEqual(['Osmosis is water moving. It goes tow']);
    expect(dictation.starts).toBe(1);
  });

  it('shows a failure with nothing arrived and stays open', async () => {
    const { chat, dictation } = setup([new Error('No key for Claude.')]);
    chat.begin('BRIEF');
    await vi.advanceTimersByTimeAsync(0);
    expect(chat.state.get()).toMatchObject({ phase: 'idle', error: 'No key for Claude.', started: true });
    chat.send('  try again  ');
    expect(chat.state.get().turns.map((t) => t.text)).toEqual(['try again']);
    void dictation;
  });

  it('merges turns of one speaker into one message', () => {
    expect(
      callMessages('B', 'O', [
        { who: 'you', text: 'one', at: 0 },
        { who: 'vessa', text: 'two', at: 0 },
        { who: 'vessa', text: 'three', at: 0 },
      ]).map((m) => m.content),
    ).toEqual(['B\n\nO\n\none', 'two\n\nthree']);
  });
});
