// The page's side of the shell's key-value store plugin: JSON files in the application data
// folder, shared by every window, written only by `save`.
import { invoke } from './ipc';

export interface StoreOptions {
  /** The entries of a store whose file does not exist yet, and what `reset` goes back to. */
  defaults?: Record<string, unknown>;
  /** Saving is always explicit. */
  autoSave?: false;
}

export class Store {
  constructor(readonly rid: number) {}

  private call<T>(op: string, extra: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:store|${op}`, { rid: this.rid, ...extra });
  }

  /** The value of a key, or undefined when the store has no such key. */
  async get<T>(key: string): Promise<T | undefined> {
    const [value, present] = await this.call<[T, boolean]>('get', { key });
    return present ? value : undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    await this.call('set', { key, value });
  }
  has(key: string): Promise<boolean> {
    return this.call('has', { key });
  }
  /** Removes a key; true when it was there. */
  delete(key: string): Promise<boolean> {
    return this.call('delete', { key });
  }
  async clear(): Promise<void> {
    await this.call('clear');
  }
  async reset(): Promise<void> {
    await this.call('reset');
  }
  keys(): Promise<string[]> {
    return this.call('keys');
  }
  values<T = unknown>(): Promise<T[]> {
    return this.call('values');
  }
  entries<T = unknown>(): Promise<[string, T][]> {
    return this.call('entries');
  }
  length(): Promise<number> {
    return this.call('length');
  }
  /** Reads the file again, dropping changes that were not saved. */
  async reload(): Promise<void> {
    await this.call('reload');
  }
  async save(): Promise<void> {
    await this.call('save');
  }
  /** Lets go of this page's handle; the store stays loaded for the other windows. */
  async close(): Promise<void> {
    await invoke('plugin:resources|close', { rid: this.rid });
  }
}

/** Opens a store file (a path inside the application data folder), loading it once per app. */
export async function load(path: string, options: StoreOptions = {}): Promise<Store> {
  return new Store(await invoke<number>('plugin:store|load', { path, options }));
}

/** The store of a file some window already loaded, or null. */
export async function getStore(path: string): Promise<Store | null> {
  const rid = await invoke<number | null>('plugin:store|get_store', { path });
  return rid === null ? null : new Store(rid);
}
