import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { setNoAiMode } from '../../assistant/policy';
import { installFakeBridge } from '../../testing';
import { emptyChatMirror, type ChatMirror } from '../bridge';
import { explainScreenPrompt, notAttachedText, panelFor, usePopoverController } from './controller';

const live: ChatMirror = { ...emptyChatMirror, live: true };

async function popover(handlers: Record<string, (args: unknown) => unknown> = {}) {
  const bridge = installFakeBridge({
    vessa_notch_drop_forget: () => null,
    vessa_popover_close: () => null,
    vessa_notch_status: () => ({ home: 'orb', docked: false }),
    ...handlers,
  });
  const hook = renderHook(() => usePopoverController());
  await act(async () => {});
  const emit = (event: string, payload?: unknown) => act(() => bridge.emit(event, payload));
  const sent = (event: string) => bridge.emitted.filter((e) => e.event === event).map((e) => e.payload);
  return { bridge, hook, c: () => hook.result.current, emit, sent };
}

const file = (token: string) => ({ token, name: `${token}.pdf` });

describe('dropped files', () => {
  test('while asking is off the file is forgotten at once and the line says so', async () => {
    const p = await popover();
    p.emit('vessa://dropped', file('a'));
    await act(async () => {});
    expect(p.bridge.callsTo('vessa_notch_drop_forget')).toEqual([{ token: 'a' }]);
    expect(p.c().held).toEqual([]);
    expect(p.c().said).toEqual({ text: notAttachedText });
  });

  test('a fifth file pushes out the oldest, and the same token again moves to the end', async () => {
    const p = await popover();
    p.emit('vessa://chat', live);
    for (const t of ['a', 'b', 'c', 'd', 'e']) p.emit('vessa://dropped', file(t));
    expect(p.c().held.map((h) => h.token)).toEqual(['b', 'c', 'd', 'e']);
    p.emit('vessa://dropped', file('c'));
    expect(p.c().held.map((h) => h.token)).toEqual(['b', 'd', 'e', 'c']);
    expect(p.bridge.callsTo('vessa_notch_drop_forget')).toEqual([]);
  });

  test('when asking turns off the held files are forgotten', async () => {
    const p = await popover();
    p.emit('vessa://chat', live);
    p.emit('vessa://dropped', file('a'));
    p.emit('vessa://dropped', file('b'));
    act(() => setNoAiMode(true));
    await act(async () => {});
    expect(p.c().aiOff).toBe('no-ai-mode');
    expect(p.c().held).toEqual([]);
    expect(p.bridge.callsTo('vessa_notch_drop_forget')).toEqual([{ token: 'a' }, { token: 'b' }]);
    // The policy store outlives the test.
    act(() => setNoAiMode(false));
  });

  test('sending takes the held files along and empties them', async () => {
    const p = await popover();
    p.emit('vessa://chat', live);
    p.emit('vessa://dropped', file('a'));
    act(() => p.c().send('What is this?', true));
    expect(p.sent('vessa://question')).toEqual([{ text: 'What is this?', deep: true, files: [file('a')] }]);
    expect(p.c().held).toEqual([]);
    expect(p.c().panel).toBe('chat');
  });
});

describe('actions', () => {
  test.each([
    ['an empty box', '  ', explainScreenPrompt],
    ['a question', ' What is question 3? ', 'What is question 3?'],
  ])('sendCapture with %s', async (_name, draft, text) => {
    const p = await popover();
    act(() => p.c().setDraft(draft));
    act(() => p.c().sendCapture('QUJD'));
    expect(p.sent('vessa://question')).toEqual([
      { text, deep: false, images: ['data:image/png;base64,QUJD'] },
    ]);
    expect(p.c().draft).toBe('');
  });

  test('paste files the page and shows the references; a failure is said', async () => {
    let fail = false;
    const page = { url: 'https://example.org/a', title: 'A' };
    const p = await popover({
      refs_fetch: () => {
        if (fail) throw new Error('No page is open in the browser');
        return page;
      },
    });
    await act(() => p.c().paste());
    expect(p.sent('vessa://intent')).toContainEqual({ kind: 'ref-add', page });
    expect(p.c().view).toBe('refs');
    expect(p.c().panel).toBe('refs');
    fail = true;
    await act(() => p.c().paste());
    expect(p.c().said).toEqual({ text: 'No page is open in the browser', bad: true });
    expect(p.c().pasting).toBe(false);
  });

  test('note sends the trimmed text as a capture and empties the box; an empty box sends nothing', async () => {
    const p = await popover();
    act(() => p.c().note());
    act(() => p.c().setDraft('  buy milk '));
    act(() => p.c().note());
    expect(p.sent('vessa://intent').filter((i) => (i as { kind: string }).kind === 'capture')).toEqual([
      { kind: 'capture', text: 'buy milk' },
    ]);
    expect(p.c().draft).toBe('');
  });

  test('record, stop and the references toggle', async () => {
    const p = await popover();
    act(() => p.c().record());
    act(() => p.c().stopRecording());
    act(() => p.c().toggleRefs());
    expect(p.c().view).toBe('refs');
    expect(p.c().panel).toBe('refs');
    act(() => p.c().toggleRefs());
    expect(p.c().view).toBe('chat');
    expect(p.c().panel).toBe('chat');
    const kinds = p.sent('vessa://intent').map((i) => (i as { kind: string }).kind);
    expect(kinds).toEqual(expect.arrayContaining(['record-start', 'record-stop']));
  });
});

describe('the page', () => {
  test('it asks for a fresh copy, and Escape closes the popover', async () => {
    const p = await popover();
    expect(p.sent('vessa://ask-next-up')).toHaveLength(1);
    act(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    await act(async () => {});
    expect(p.bridge.callsTo('vessa_popover_close')).toHaveLength(1);
  });

  test.each([
    ['light', 'light'],
    [null, null],
  ])('docking forces the dark theme and undocking gives back %o', async (before, after) => {
    const root = document.documentElement;
    if (before) root.setAttribute('data-theme', before);
    const p = await popover();
    p.emit('vessa://dock', true);
    expect(root.getAttribute('data-theme')).toBe('dark');
    act(() => root.setAttribute('data-theme', 'light'));
    await act(async () => {});
    expect(root.getAttribute('data-theme')).toBe('dark');
    p.emit('vessa://dock', false);
    expect(root.getAttribute('data-theme')).toBe(after);
    root.removeAttribute('data-theme');
  });

  test('"opened" goes on docking, and on focus while floating', async () => {
    const p = await popover();
    const opened = () => p.sent('vessa://intent').filter((i) => (i as { kind: string }).kind === 'opened');
    expect(opened()).toHaveLength(0);
    act(() => window.dispatchEvent(new Event('focus')));
    expect(opened()).toHaveLength(1);
    p.emit('vessa://dock', true);
    expect(opened()).toHaveLength(2);
    act(() => window.dispatchEvent(new Event('focus')));
    expect(opened()).toHaveLength(2);
  });

  test('the notch status decides the first layout', async () => {
    const p = await popover({ vessa_notch_status: () => ({ home: 'notch', docked: true }) });
    expect(p.c().docked).toBe(true);
    p.emit('vessa://dock', 'yes');
    expect(p.c().docked).toBe(false);
  });

  test('mirrors replace their state; unmounting stops listening', async () => {
    const p = await popover();
    p.emit('vessa://next-up', { name: 'Ana', next: null, loading: false });
    p.emit('vessa://said', { text: 'Filed.' });
    p.emit('vessa://drag', 'ask');
    expect(p.c().snapshot.name).toBe('Ana');
    expect(p.c().said).toEqual({ text: 'Filed.' });
    expect(p.c().dragOver).toBe('ask');
    p.hook.unmount();
    expect(() => p.bridge.emit('vessa://said', { text: 'late' })).not.toThrow();
  });
});

test.each([
  [null, null, 'due'],
  [null, { orb: 'working', label: 'Thinking' }, 'chat'],
  ['refs', { orb: 'working', label: 'Thinking' }, 'refs'],
  ['due', null, 'due'],
] as const)('with the choice %o and pending %o the panel is %s', (choice, pending, out) => {
  expect(panelFor(choice, { ...emptyChatMirror, pending })).toBe(out);
});
