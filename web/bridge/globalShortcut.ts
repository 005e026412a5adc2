// The global-shortcut plugin's page side. The back end registers the companion's shortcut
// itself; these calls answer only where a window's capability grants them.
import { Channel, invoke } from './ipc';

export interface ShortcutEvent {
  shortcut: string;
  state: 'Pressed' | 'Released';
}

/** Registers one or more shortcuts such as "CmdOrCtrl+Shift+O" with one handler. */
export async function register(
  shortcuts: string | string[],
  handler: (event: ShortcutEvent) => void,
): Promise<void> {
  const channel = new Channel<ShortcutEvent>(handler);
  await invoke('plugin:global-shortcut|register', {
    shortcuts: Array.isArray(shortcuts) ? shortcuts : [shortcuts],
    handler: channel,
  });
}

export async function unregister(shortcuts: string | string[]): Promise<void> {
  await invoke('plugin:global-shortcut|unregister', {
    shortcuts: Array.isArray(shortcuts) ? shortcuts : [shortcuts],
  });
}

export async function unregisterAll(): Promise<void> {
  await invoke('plugin:global-shortcut|unregister_all');
}

export function isRegistered(shortcut: string): Promise<boolean> {
  return invoke<boolean>('plugin:global-shortcut|is_registered', { shortcut });
}
