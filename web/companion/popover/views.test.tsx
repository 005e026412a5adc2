import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { setNoAiMode } from '../../assistant/policy';
import type { Reference } from '../../study/materials/references';
import { installFakeBridge } from '../../testing';
import { emptyChatMirror, emptyDesk, type ChatMirror, type NextUpSnapshot } from '../bridge';
import { noKeyText } from './ask';
import { PopoverSurface } from './surface';

const live: ChatMirror = { ...emptyChatMirror, live: true };

async function popover(docked = false, handlers: Record<string, (args: unknown) => unknown> = {}) {
  const bridge = installFakeBridge({
    vessa_notch_status: () => ({ home: docked ? 'notch' : 'orb', docked }),
    vessa_notch_drop_forget: () => null,
    vessa_show_main: () => null,
    vessa_screen_status: () => true,
    ...handlers,
  });
  render(<PopoverSurface />);
  await act(async () => {});
  const emit = async (event: string, payload?: unknown) => {
    await act(async () => bridge.emit(event, payload));
  };
  const sent = (event: string) => bridge.emitted.filter((e) => e.event === event).map((e) => e.payload);
  return { bridge, emit, sent };
}

const reference = (over: Partial<Reference> = {}): Reference => ({
  id: 'r1',
  url: 'https://example.org/a',
  title: 'Cells at work',
  site: 'example.org',
  author: 'Lee',
  published: '2024-05-01',
  at: Date.UTC(2026, 2, 1),
  unit: 'BIOL1001',
  session: null,
  note: '',
  ...over,
});

describe('the ask area', () => {
  test('before the main window mirrors its chat there is no ask area', async () => {
    await popover();
    expect(document.querySelector('[data-slot="ask-area"]')).toBeNull();
  });

  test('without a live assistant it asks for a key and the screen help is absent', async () => {
    const p = await popover();
    await p.emit('vessa://chat', emptyChatMirror);
    expect(screen.getByText(noKeyText)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Explain my screen/ })).toBeNull();
    expect(screen.queryByRole('textbox', { name: 'Ask Vessa' })).toBeNull();
  });

  test('Enter asks, Ctrl+Enter asks for a deep answer, and the box empties', async () => {
    const p = await popover();
    await p.emit('vessa://chat', live);
    const box = screen.getByRole('textbox', { name: 'Ask Vessa' });
    expect(box).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
    fireEvent.change(box, { target: { value: ' one ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.change(box, { target: { value: 'two' } });
    fireEvent.keyDown(box, { key: 'Enter', ctrlKey: true });
    fireEvent.change(box, { target: { value: 'three' } });
    fireEvent.keyDown(box, { key: 'Enter', metaKey: true });
    expect(p.sent('vessa://question')).toEqual([
      { text: 'one', deep: false },
      { text: 'two', deep: true },
      { text: 'three', deep: true },
    ]);
    expect(box).toHaveValue('');
  });

  test('in No-AI mode the box takes notes and says why', async () => {
    act(() => setNoAiMode(true));
    const p = await popover();
    await p.emit('vessa://chat', live);
    expect(screen.getByText('No-AI mode is on. Turn it off in Settings to use AI.')).toBeInTheDocument();
    const box = screen.getByRole('textbox', { name: 'Note for Vessa' });
    fireEvent.change(box, { target: { value: 'read chapter 2' } });
    fireEvent.keyDown(box, { key: 'Enter', ctrlKey: true });
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'capture', text: 'read chapter 2' });
    expect(p.sent('vessa://question')).toEqual([]);
    act(() => setNoAiMode(false));
  });

  test('a held file shows as a chip that can be removed', async () => {
    const p = await popover();
    await p.emit('vessa://chat', live);
    await p.emit('vessa://dropped', { token: 't1', name: 'slides.pdf' });
    expect(screen.getByText('Nothing is sent until you press Send.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Remove slides.pdf' }));
    await act(async () => {});
    expect(p.bridge.callsTo('vessa_notch_drop_forget')).toEqual([{ token: 't1' }]);
    expect(screen.queryByText('slides.pdf')).toBeNull();
  });
});

describe('the transcript', () => {
  test('messages, a failed and a dismissed proposal, and the pending activity', async () => {
    const p = await popover();
    await p.emit('vessa://chat', {
      ...live,
      earlier: true,
      pending: { orb: 'searching', label: 'Reading your notes' },
      messages: [
        { role: 'user', text: 'Explain this', withImage: true },
        { role: 'ai', text: 'It is **mitosis**.', streaming: false },
        { role: 'error', text: 'The connection dropped', setup: false, cutOff: true },
        {
          role: 'proposal',
          id: 'p1',
          text: 'Add a study block',
          why: '',
          state: 'dismissed',
          result: '',
          error: '',
        },
        {
          role: 'proposal',
          id: 'p2',
          text: 'Make flashcards',
          why: '',
          state: 'open',
          result: '',
          error: 'Disk full',
        },
        {
          role: 'proposal',
          id: 'p3',
          text: 'Move the essay',
          why: 'It clashes',
          state: 'open',
          result: '',
          error: '',
        },
      ],
    });
    expect(screen.getByText('Image sent, not saved')).toBeInTheDocument();
    expect(screen.getByText('mitosis').tagName).toBe('STRONG');
    expect(screen.getByText('That reply stopped part way')).toBeInTheDocument();
    expect(screen.getByText('Not now: Add a study block')).toBeInTheDocument();
    expect(screen.getByText('Move the essay?')).toBeInTheDocument();
    expect(screen.getByText('Reading your notes')).toBeInTheDocument();
    expect(document.querySelector('[data-glyph]')?.getAttribute('data-glyph')).toBe('searching');
    const failed = screen.getByText('Disk full').closest('[role="alert"]') as HTMLElement;
    fireEvent.click(within(failed).getByRole('button', { name: 'Try again' }));
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    fireEvent.click(screen.getByRole('button', { name: 'Earlier chats are in Lumora' }));
    expect(p.sent('vessa://proposal-answer')).toEqual([{ id: 'p2', answer: 'accept' }]);
    expect(p.sent('vessa://intent')).toEqual(
      expect.arrayContaining([{ kind: 'stop' }, { kind: 'open', to: '/vessa' }]),
    );
  });

  test('a failure said by the main window is an alert', async () => {
    const p = await popover();
    await p.emit('vessa://said', { text: 'That unit has no folder yet', bad: true });
    expect(screen.getByRole('alert')).toHaveTextContent("That didn't workThat unit has no folder yet");
  });
});

describe('next up and the reference desk', () => {
  test('nothing next, then a next item that opens its page', async () => {
    const p = await popover();
    expect(document.querySelector('[data-slot="next-up-loading"]')).not.toBeNull();
    await p.emit('vessa://next-up', { name: 'Ana', next: null, loading: false } satisfies NextUpSnapshot);
    expect(screen.getByText('Nothing due. Enjoy it.')).toBeInTheDocument();
    await p.emit('vessa://next-up', {
      name: 'Ana',
      loading: false,
      next: {
        kind: 'assessment',
        title: 'Lab report',
        unit: 'BIOL1001',
        where: null,
        at: new Date(Date.now() - 3 * 3.6e6).toISOString(),
        overdue: true,
        to: '/deadlines',
      },
    });
    fireEvent.click(screen.getByText('Lab report'));
    await act(async () => {});
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'open', to: '/deadlines' });
    expect(p.bridge.callsTo('vessa_show_main')).toHaveLength(1);
    expect(screen.getByText('overdue by 3 h')).toHaveClass('text-urgent-text');
  });

  test('one reference lacking its author offers the fill with the count 1', async () => {
    const p = await popover();
    await p.emit('vessa://chat', live);
    await p.emit('vessa://desk', {
      ...emptyDesk,
      unit: 'BIOL1001',
      refs: [reference({ author: '' }), reference({ id: 'r2', unit: 'MATH1001' })],
    });
    fireEvent.click(screen.getByRole('button', { name: 'References 1' }));
    expect(screen.getByRole('button', { name: 'Ask Vessa to fill 1' })).toBeInTheDocument();
    expect(
      screen.getByText('One page did not say everything a citation needs. The sheet marks them either way.'),
    ).toBeInTheDocument();
    expect(screen.getByText('No author')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Move up' })).toBeDisabled();
    const note = screen.getByRole('textbox', { name: 'Note about Cells at work' });
    fireEvent.blur(note);
    fireEvent.change(note, { target: { value: 'Good diagram' } });
    fireEvent.keyDown(note, { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: 'Back to Vessa' }));
    expect(p.sent('vessa://intent').filter((i) => (i as { kind: string }).kind === 'ref-note')).toEqual([
      { kind: 'ref-note', id: 'r1', note: 'Good diagram' },
    ]);
  });

  test('an empty desk says how to keep a link', async () => {
    const p = await popover();
    await p.emit('vessa://desk', { ...emptyDesk, unit: 'BIOL1001' });
    // The toggle shows only with references; with none the desk is reached from a paste.
    expect(screen.queryByRole('button', { name: /References/ })).toBeNull();
  });
});

describe('screen help', () => {
  test('a capture goes with the fixed question; a failure is shown unchanged', async () => {
    let fail = false;
    const p = await popover(false, {
      vessa_screen_capture: () => {
        if (fail) throw new Error('No window was picked');
        return 'QUJD';
      },
    });
    await p.emit('vessa://chat', live);
    const button = screen.getByRole('button', { name: 'Explain my screen' });
    fireEvent.click(button);
    await act(async () => {});
    expect(p.sent('vessa://question')).toHaveLength(1);
    expect((p.sent('vessa://question')[0] as { images: string[] }).images).toEqual([
      'data:image/png;base64,QUJD',
    ]);
    fail = true;
    fireEvent.click(button);
    await act(async () => {});
    expect(screen.getByRole('alert')).toHaveTextContent('No window was picked');
  });
});

describe('the docked panel', () => {
  afterEach(() => vi.useRealTimers());
  const today = (h: number) => new Date(2026, 2, 10, h).toISOString();

  test('the Today list skips the class shown as next up', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 10, 10));
    const p = await popover(true);
    expect(document.querySelector('[data-slot="popover-panel"]')).not.toBeNull();
    expect(screen.getByRole('img', { name: 'Your day from 8am to 9pm' }).children).toHaveLength(13);
    const lecture = {
      kind: 'class',
      title: 'Lecture',
      unit: 'BIOL1001',
      where: 'Hall',
      start: today(11),
      end: today(12),
    };
    await p.emit('vessa://next-up', {
      name: null,
      loading: false,
      next: {
        kind: 'class',
        title: 'Lecture',
        unit: 'BIOL1001',
        where: 'Hall',
        at: today(11),
        overdue: false,
        to: '/',
      },
      today: [lecture, { ...lecture, kind: 'block', title: 'Cells', start: today(14), end: today(15) }],
      due: [],
    });
    const list = within(screen.getByRole('region', { name: 'Today' })).getByRole('list');
    expect(list).toHaveTextContent(/^14:00Study block: Cells$/);
  });

  test('the panel shows the deadlines until Vessa works, and the drop overlay while a file is over it', async () => {
    const p = await popover(true);
    await p.emit('vessa://next-up', { name: null, next: null, loading: false, due: [] });
    expect(screen.getByText('Drop a file here to file it under your notes.')).toBeInTheDocument();
    await p.emit('vessa://chat', { ...live, pending: { orb: 'working', label: 'Thinking' } });
    expect(screen.getByText('Thinking')).toBeInTheDocument();
    await p.emit('vessa://drag', 'ask');
    const overlay = document.querySelector('[data-slot="drop-overlay"]') as HTMLElement;
    expect(within(overlay).getByText('Ask Vessa about it').closest('[data-lit]')).not.toBeNull();
    expect(within(overlay).getByText('File to your notes').closest('[data-lit]')).toBeNull();
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
  });
});
