import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { words } from '../../platform/words';
import type { AnswerSource, Talk } from '../../shell/contracts/sessions';
import { createRegistry, RegistryContext } from '../../shell/registry';
import { installFakeBridge } from '../../testing';
import { emptyChatMirror, type ChatMirror } from '../bridge';
import { PopoverSurface } from './surface';

const live: ChatMirror = { ...emptyChatMirror, live: true };

// The conversation itself is the sessions' and tested there; here it only records what the
// popover hands it and shows whether it is on.
function fakeTalkArea() {
  const seen: { source: AnswerSource | null; on: boolean; failed: string[]; ended: number } = {
    source: null,
    on: false,
    failed: [],
    ended: 0,
  };
  const useTalk = (source: AnswerSource) => {
    seen.source = source;
    return {
      on: seen.on,
      phase: seen.on ? 'listening' : 'off',
      fail: (m: string) => seen.failed.push(m),
      end: () => (seen.ended += 1),
    } as unknown as Talk;
  };
  const area = {
    id: 'talk',
    slots: {
      useTalk,
      TalkButton: () => <button type="button">Speak</button>,
      TalkStage: ({ onOpen }: { onOpen?: () => void }) => (
        <button type="button" onClick={onOpen}>
          On the call
        </button>
      ),
    },
  };
  return { seen, registry: createRegistry([area]) };
}

async function popover(registry = createRegistry([])) {
  const bridge = installFakeBridge({
    vessa_notch_status: () => ({ home: 'orb', docked: false }),
    vessa_show_main: () => null,
    vessa_screen_status: () => false,
    voice_status: () => ({ ready: false }),
  });
  const view = render(
    <RegistryContext.Provider value={registry}>
      <PopoverSurface />
    </RegistryContext.Provider>,
  );
  await act(async () => {});
  const emit = async (event: string, payload?: unknown) => {
    await act(async () => bridge.emit(event, payload));
  };
  const sent = (event: string) => bridge.emitted.filter((e) => e.event === event).map((e) => e.payload);
  return { bridge, emit, sent, view };
}

describe('answers in the popover', () => {
  test('a link to a page of the app opens it in the main window', async () => {
    const p = await popover();
    await p.emit('vessa://chat', {
      ...live,
      messages: [
        { role: 'user', text: 'What is due?', withImage: false },
        {
          role: 'ai',
          text: 'See [your deadlines](/deadlines) or [this](https://example.org).',
          streaming: false,
        },
      ],
    });
    expect(screen.queryByRole('button', { name: 'this' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'your deadlines' }));
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'open', to: '/deadlines' });
    expect(p.bridge.callsTo('vessa_show_main')).toHaveLength(1);
  });
});

describe('talking with Vessa from the popover', () => {
  test('the talk button shows only while asking is possible', async () => {
    const { registry } = fakeTalkArea();
    const p = await popover(registry);
    await p.emit('vessa://chat', emptyChatMirror);
    expect(screen.queryByRole('button', { name: 'Speak' })).toBeNull();
    await p.emit('vessa://chat', live);
    expect(screen.getByRole('button', { name: 'Speak' })).toBeInTheDocument();
  });

  test('a spoken question goes to the main window and its answer is read from the mirror', async () => {
    const { seen, registry } = fakeTalkArea();
    const p = await popover(registry);
    await p.emit('vessa://chat', live);
    act(() => void seen.source!.ask('What is  osmosis?'));
    expect(p.sent('vessa://question')).toEqual([{ text: 'What is  osmosis?', deep: false, voice: true }]);
    expect(seen.source!.answerTo('What is osmosis?')).toBeNull();
    await p.emit('vessa://chat', {
      ...live,
      messages: [
        { role: 'user', text: 'What is osmosis?', withImage: false },
        { role: 'ai', text: 'Water moving', streaming: true },
      ],
    });
    expect(seen.source!.answerTo('What is  osmosis?')).toEqual({ text: 'Water moving', done: false });
    seen.source!.cancel();
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'stop' });
  });

  test('while the call is on the stage replaces the ask area; a said line fails it; hiding ends it', async () => {
    const { seen, registry } = fakeTalkArea();
    seen.on = true;
    const p = await popover(registry);
    await p.emit('vessa://chat', live);
    expect(screen.getByRole('button', { name: 'On the call' })).toBeInTheDocument();
    expect(screen.queryByRole('textbox', { name: 'Ask Vessa' })).toBeNull();
    expect(document.querySelector('[data-glyph]')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'On the call' }));
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'open', to: '/vessa' });

    await p.emit('vessa://said', { text: words.notSentNothingLeft });
    expect(seen.failed).toEqual([words.notSentNothingLeft]);

    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(seen.ended).toBe(1);
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
  });
});
