// A scripted stand-in for the shell's command channel: commands answer from a table, channels
// are kept so a test can send the back end's messages, events can be emitted to listeners.
import { vi } from 'vitest';

type Answer = (args: Record<string, unknown>) => unknown;

export function installFakeIpc(answers: Record<string, Answer> = {}) {
  const channels = new Map<number, (m: unknown) => void>();
  const listeners = new Map<
    number,
    { event: string; handler: (e: { event: string; payload: unknown }) => void }
  >();
  let next = 1;
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const ipc = {
    invoke: vi.fn(async (cmd: string, args?: unknown) => {
      const a = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
      calls.push({ cmd, args: a });
      const answer = answers[cmd];
      if (!answer) return null;
      return answer(a);
    }),
    registerChannel: vi.fn((h: (m: unknown) => void) => {
      const id = next++;
      channels.set(id, h);
      return id;
    }),
    dropChannel: vi.fn((id: number) => channels.delete(id)),
    listen: vi.fn((event: string, handler: (e: { event: string; payload: unknown }) => void) => {
      const id = next++;
      listeners.set(id, { event, handler });
      return id;
    }),
    unlisten: vi.fn((_event: string, id: number) => listeners.delete(id)),
  };
  (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__ = ipc;
  return {
    ipc,
    calls,
    answers,
    /** Sends a message on the channel the last `speech_start` was given. */
    send(message: unknown) {
      const start = [...calls].reverse().find((c) => c.cmd === 'speech_start');
      const id = (start?.args.onEvent as { __channel__: number } | undefined)?.__channel__;
      if (id !== undefined) channels.get(id)?.(message);
    },
    emit(event: string, payload: unknown = null) {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler({ event, payload });
    },
    listening(event: string) {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
    count(cmd: string) {
      return calls.filter((c) => c.cmd === cmd).length;
    },
  };
}

export function removeFakeIpc() {
  delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
}
