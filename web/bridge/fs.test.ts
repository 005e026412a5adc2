import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

import { open, readTextFile, stat, watch, writeFile } from './fs';

type Handler = (m: unknown) => void;

let calls: { cmd: string; args: unknown; extra?: unknown }[];
let channels: Map<number, Handler>;
let answer: (cmd: string) => unknown;

beforeEach(() => {
  calls = [];
  channels = new Map();
  let next = 1;
  answer = () => null;
  (window as unknown as { __LUMORA_IPC__: unknown }).__LUMORA_IPC__ = {
    invoke: vi.fn(async (cmd: string, args: unknown, extra?: unknown) => {
      calls.push(extra === undefined ? { cmd, args } : { cmd, args, extra });
      const a = answer(cmd);
      if (a instanceof Error) throw a.message;
      return a;
    }),
    registerChannel: (h: Handler) => {
      channels.set(next, h);
      return next++;
    },
    dropChannel: (id: number) => channels.delete(id),
    listen: () => 0,
    unlisten: () => {},
  };
});

afterEach(() => {
  delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
});

describe('file-system calls', () => {
  test('bytes travel as the payload with the path beside them', async () => {
    const data = new Uint8Array([1, 2, 3]);
    await writeFile('/notes/a.bin', data, { createNew: true });
    expect(calls).toEqual([
      {
        cmd: 'plugin:fs|write_file',
        args: data,
        extra: { path: '/notes/a.bin', options: { createNew: true } },
      },
    ]);
    answer = () => 7;
    const handle = await open('/notes/log.md', { write: true, create: true });
    await handle.write(data);
    await handle.close();
    expect(calls.slice(1).map((c) => [c.cmd, c.extra ?? c.args])).toEqual([
      ['plugin:fs|open', { path: '/notes/log.md', options: { write: true, create: true } }],
      ['plugin:fs|write', { rid: 7 }],
      ['plugin:resources|close', { rid: 7 }],
    ]);
  });

  test('text is decoded as UTF-8 with replacement characters and times become dates', async () => {
    answer = () => new Uint8Array([0x68, 0xc3, 0xa9, 0xff]).buffer;
    expect(await readTextFile('/notes/a.md')).toBe('hé\ufffd');
    answer = () => ({ isFile: true, size: 3, mtime: 1740787200000, atime: null, birthtime: null });
    const info = await stat('/notes/a.md');
    expect(info.mtime).toEqual(new Date(1740787200000));
    expect(info.atime).toBeNull();
  });

  test('a watch delivers batches until it is stopped', async () => {
    answer = (cmd) => (cmd === 'plugin:fs|watch' ? 3 : null);
    const seen: unknown[] = [];
    const stop = await watch('/notes', (events) => seen.push(events), { recursive: true });
    const args = calls[0].args as { paths: string[]; options: unknown; onEvent: unknown };
    expect(args.paths).toEqual(['/notes']);
    expect(args.options).toEqual({ recursive: true, delayMs: 2000 });
    expect(JSON.parse(JSON.stringify(args.onEvent))).toEqual({ __channel__: 1 });
    channels.get(1)!([{ kind: 'create', paths: ['/notes/x.md'] }]);
    expect(seen).toEqual([[{ kind: 'create', paths: ['/notes/x.md'] }]]);
    await stop();
    expect(channels.size).toBe(0);
    expect(calls[1]).toEqual({ cmd: 'plugin:fs|unwatch', args: { rid: 3 } });
  });

  test('a refused watch leaves no channel behind', async () => {
    answer = () => new Error('forbidden path: /etc');
    await expect(watch('/etc', () => {})).rejects.toBe('forbidden path: /etc');
    expect(channels.size).toBe(0);
  });
});
