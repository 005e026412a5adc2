// A stand-in for the desktop shell's page bridge in tests: commands answered by name, broadcast
// events both ways, and channels the test can send on.

export type CommandHandler = (args: unknown, bridge: FakeBridge) => unknown | Promise<unknown>;

export interface FakeCall {
  cmd: string;
  args: unknown;
}

interface Listener {
  id: number;
  event: string;
  handler: (e: { event: string; payload: unknown }) => void;
}

export interface FakeBridge {
  /** Answers a command; a thrown error or a rejected promise becomes the command's error text. */
  handle(cmd: string, handler: CommandHandler): FakeBridge;
  /** Every command the page called, in order. */
  readonly calls: FakeCall[];
  callsTo(cmd: string): unknown[];
  /** Events the page emitted, in order. */
  readonly emitted: { event: string; payload: unknown; target?: string }[];
  /** Delivers a broadcast event to the page's listeners. */
  emit(event: string, payload?: unknown): void;
  /** Sends a message on a channel the page passed to a command. */
  send(channelId: number, message: unknown): void;
  /** Ids of the channels the page holds open. */
  openChannels(): number[];
  uninstall(): void;
}

const installed = new Set<FakeBridge>();

/** Installs a fake bridge on the window; `uninstallFakeBridges` (run after each test) removes it. */
export function installFakeBridge(handlers: Record<string, CommandHandler> = {}): FakeBridge {
  const table = new Map(Object.entries(handlers));
  const listeners: Listener[] = [];
  const channels = new Map<number, (m: unknown) => void>();
  let nextId = 1;

  const deliver = (event: string, payload: unknown) => {
    for (const l of [...listeners]) if (l.event === event) l.handler({ event, payload });
  };

  const bridge: FakeBridge = {
    calls: [],
    emitted: [],
    handle(cmd, handler) {
      table.set(cmd, handler);
      return bridge;
    },
    callsTo(cmd) {
      return bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    },
    emit: deliver,
    send(id, message) {
      const ch = channels.get(id);
      if (!ch) throw new Error(`No open channel ${id}`);
      ch(message);
    },
    openChannels: () => [...channels.keys()],
    uninstall() {
      delete (window as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
      installed.delete(bridge);
    },
  };

  table.set('plugin:event|emit', (args) => {
    const { event, payload } = args as { event: string; payload: unknown };
    bridge.emitted.push({ event, payload });
    deliver(event, payload);
    return null;
  });
  table.set('plugin:event|emit_to', (args) => {
    const { target, event, payload } = args as { target: string; event: string; payload: unknown };
    bridge.emitted.push({ event, payload, target });
    return null;
  });

  (window as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__ = {
    async invoke(cmd: string, args?: unknown) {
      // Channels travel as their ids, the way the real bridge serialises them.
      const plain =
        args instanceof ArrayBuffer || ArrayBuffer.isView(args)
          ? args
          : JSON.parse(JSON.stringify(args ?? {}));
      bridge.calls.push({ cmd, args: plain });
      const handler = table.get(cmd);
      if (!handler) throw `Command ${cmd} not found`;
      try {
        const answer = await handler(plain, bridge);
        return answer === undefined ? null : answer;
      } catch (e) {
        throw e instanceof Error ? e.message : e;
      }
    },
    registerChannel(handler: (m: unknown) => void) {
      const id = nextId++;
      channels.set(id, handler);
      return id;
    },
    dropChannel(id: number) {
      channels.delete(id);
    },
    listen(event: string, handler: Listener['handler']) {
      const id = nextId++;
      listeners.push({ id, event, handler });
      return id;
    },
    unlisten(_event: string, id: number) {
      const i = listeners.findIndex((l) => l.id === id);
      if (i >= 0) listeners.splice(i, 1);
    },
  };
  installed.add(bridge);
  return bridge;
}

export function uninstallFakeBridges(): void {
  for (const b of [...installed]) b.uninstall();
}
