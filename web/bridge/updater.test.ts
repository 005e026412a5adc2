import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { check, type DownloadEvent } from './updater';

// A stand-in for the shell's injected bridge: answers calls by name and delivers channel
// messages the way the back end does.
function installBridge(answer: (cmd: string, args: unknown) => unknown) {
  const channels = new Map<number, (m: unknown) => void>();
  let next = 1;
  const calls: { cmd: string; args: unknown }[] = [];
  const bridge = {
    invoke: vi.fn(async (cmd: string, args: unknown) => {
      // The real bridge sends JSON, so channels travel as their ids.
      const sent = JSON.parse(JSON.stringify(args ?? {}));
      calls.push({ cmd, args: sent });
      return answer(cmd, sent);
    }),
    registerChannel: (handler: (m: unknown) => void) => {
      const id = next++;
      channels.set(id, handler);
      return id;
    },
    dropChannel: (id: number) => channels.delete(id),
    listen: () => 0,
    unlisten: () => {},
  };
  (window as unknown as { __LUMORA_IPC__: unknown }).__LUMORA_IPC__ = bridge;
  return { calls, channels };
}

const release = {
  rid: 4,
  currentVersion: '0.9.4',
  version: '1.0.0',
  date: '2025-02-01T10:00:00Z',
  body: 'Faster sync.',
  rawJson: { version: '1.0.0' },
};

describe('updater', () => {
  beforeEach(() => {
    delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
  });
  afterEach(() => {
    delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
  });

  it('checks with the time-out and answers null when nothing is newer', async () => {
    const { calls } = installBridge(() => null);
    expect(await check({ timeout: 20000 })).toBeNull();
    expect(calls).toEqual([{ cmd: 'plugin:updater|check', args: { timeout: 20000 } }]);
  });

  it('downloads the found release over a channel and closes the channel afterwards', async () => {
    const bridge: ReturnType<typeof installBridge> = installBridge((cmd, args) => {
      if (cmd === 'plugin:updater|check') return release;
      if (cmd === 'plugin:updater|close') return null;
      const id = (args as { onEvent: { __channel__: number } }).onEvent.__channel__;
      const send = bridge.channels.get(id)!;
      send({ event: 'Started', data: { contentLength: 10 } });
      send({ event: 'Progress', data: { chunkLength: 6 } });
      send({ event: 'Progress', data: { chunkLength: 4 } });
      send({ event: 'Finished' });
      return null;
    });
    const update = await check({ timeout: 10000 });
    expect(update).toMatchObject({ version: '1.0.0', currentVersion: '0.9.4', body: 'Faster sync.' });
    const seen: DownloadEvent[] = [];
    await update!.downloadAndInstall((e) => seen.push(e));
    expect(seen.map((e) => e.event)).toEqual(['Started', 'Progress', 'Progress', 'Finished']);
    expect(bridge.calls[1]).toEqual({
      cmd: 'plugin:updater|download_and_install',
      args: { rid: 4, onEvent: { __channel__: 1 } },
    });
    expect(bridge.channels.size).toBe(0);
    await update!.close();
    expect(bridge.calls[2]).toEqual({ cmd: 'plugin:updater|close', args: { rid: 4 } });
  });

  it('rejects with the back end’s text when the download fails, and still closes the channel', async () => {
    const bridge = installBridge((cmd) => {
      if (cmd === 'plugin:updater|check') return release;
      throw 'the update archive’s signature does not match its contents';
    });
    const update = await check();
    await expect(update!.downloadAndInstall()).rejects.toBe(
      'the update archive’s signature does not match its contents',
    );
    expect(bridge.channels.size).toBe(0);
  });

  it('says it needs the desktop app outside the shell', async () => {
    await expect(check()).rejects.toThrow('This is only available in the Lumora desktop app');
  });
});
