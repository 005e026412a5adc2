import { afterEach, describe, expect, it, vi } from 'vitest';

import { Channel, emit, emitTo, invoke, isDesktopApp, listen, NOT_IN_DESKTOP } from './ipc';

type Win = { __LUMORA_IPC__?: unknown };

afterEach(() => {
  delete (window as Win).__LUMORA_IPC__;
});

describe('outside the desktop shell', () => {
  it('reports a browser and refuses commands with a sentence', async () => {
    expect(isDesktopApp()).toBe(false);
    await expect(invoke('settings_defaults')).rejects.toThrow(NOT_IN_DESKTOP);
    const stop = await listen('vessa://home', () => {});
    expect(() => stop()).not.toThrow();
    expect(() => new Channel()).toThrow(NOT_IN_DESKTOP);
  });
});

describe('inside the desktop shell', () => {
  function fakeIpc() {
    const handlers = new Map<number, (m: unknown) => void>();
    const ipc = {
      invoke: vi.fn(async (cmd: string, args: unknown) => JSON.parse(JSON.stringify({ cmd, args }))),
      registerChannel: vi.fn((h: (m: unknown) => void) => {
        handlers.set(7, h);
        return 7;
      }),
      dropChannel: vi.fn(),
      listen: vi.fn(() => 3),
      unlisten: vi.fn(),
    };
    (window as Win).__LUMORA_IPC__ = ipc;
    return { ipc, handlers };
  }

  it('passes a channel as its id and delivers its messages', async () => {
    const { ipc, handlers } = fakeIpc();
    const seen: unknown[] = [];
    const ch = new Channel<{ n: number }>((m) => seen.push(m.n));
    const sent = await invoke<{ args: unknown }>('voice_download', { onEvent: ch });
    expect(sent.args).toEqual({ onEvent: { __channel__: 7 } });
    handlers.get(7)!({ n: 1 });
    handlers.get(7)!({ n: 2 });
    expect(seen).toEqual([1, 2]);
    ch.close();
    expect(ipc.dropChannel).toHaveBeenCalledWith(7);
  });

  it('emits through the event plugin and unlistens by id', async () => {
    const { ipc } = fakeIpc();
    expect(isDesktopApp()).toBe(true);
    await emit('vessa://intent', { kind: 'ask' });
    await emitTo('main', 'vessa://chat');
    expect(ipc.invoke).toHaveBeenNthCalledWith(1, 'plugin:event|emit', {
      event: 'vessa://intent',
      payload: { kind: 'ask' },
    });
    expect(ipc.invoke).toHaveBeenNthCalledWith(2, 'plugin:event|emit_to', {
      target: 'main',
      event: 'vessa://chat',
      payload: null,
    });
    const stop = await listen('vessa://home', () => {});
    stop();
    expect(ipc.unlisten).toHaveBeenCalledWith('vessa://home', 3);
  });
});
