// The page's side of the desktop shell's command channel. The shell injects `__LUMORA_IPC__`
// into the app's own pages only; everywhere else `isDesktopApp` is false.

export type EventCallback<T> = (event: { event: string; payload: T }) => void;
export type UnlistenFn = () => void;

interface Ipc {
  invoke(cmd: string, args?: unknown, extra?: Record<string, unknown>): Promise<unknown>;
  registerChannel(handler: (message: unknown) => void): number;
  dropChannel(id: number): void;
  listen(event: string, handler: (e: { event: string; payload: unknown }) => void): number;
  unlisten(event: string, id: number): void;
}

function ipc(): Ipc | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as { __LUMORA_IPC__?: Ipc }).__LUMORA_IPC__;
}

/** True when the page runs inside the desktop shell. */
export function isDesktopApp(): boolean {
  return ipc() !== undefined;
}

export const NOT_IN_DESKTOP = 'This is only available in the Lumora desktop app';

function requireIpc(): Ipc {
  const bridge = ipc();
  if (!bridge) throw new Error(NOT_IN_DESKTOP);
  return bridge;
}

/** An ordered stream of messages from one back-end command to this page. */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    this.id = requireIpc().registerChannel((m) => this.onmessage(m as T));
  }

  /** Stops delivering messages to this page. */
  close(): void {
    ipc()?.dropChannel(this.id);
  }

  toJSON(): { __channel__: number } {
    return { __channel__: this.id };
  }
}

/**
 * Calls a named command; rejects with the command's error text. A byte payload carries its other
 * arguments in `extra`.
 */
export async function invoke<T = unknown>(
  cmd: string,
  args?: Record<string, unknown> | ArrayBuffer | Uint8Array,
  extra?: Record<string, unknown>,
): Promise<T> {
  const bridge = ipc();
  if (!bridge) throw new Error(NOT_IN_DESKTOP);
  // Channels serialise themselves to their id through toJSON.
  const answer = extra === undefined ? bridge.invoke(cmd, args) : bridge.invoke(cmd, args, extra);
  return (await answer) as T;
}

/** Listens to a broadcast event; resolves to the function that stops listening. */
export async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const bridge = ipc();
  if (!bridge) return () => {};
  const id = bridge.listen(event, handler as (e: { event: string; payload: unknown }) => void);
  return () => bridge.unlisten(event, id);
}

/** Listens to the next occurrence of an event only. */
export async function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const stop = await listen<T>(event, (e) => {
    stop();
    handler(e);
  });
  return stop;
}

/** Sends a broadcast event to every window and to the back end. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}

/** Sends an event to one window. */
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target, event, payload: payload ?? null });
}
