// The one shape of every store in the page: a value outside React with get, set and subscribe,
// and a hook that reads it (or a part of it) through useSyncExternalStore.

import { useMemo, useSyncExternalStore } from 'react';

export interface Store<T> {
  get(): T;
  /** Takes the next value, or an updater of the current one; an identical value tells no one. */
  set(next: T | ((current: T) => T)): void;
  /** Calls back on every change; answers the unsubscribe. */
  subscribe(listener: () => void): () => void;
  /** Forgets the value, so the next read makes it from the initial one again; tells the listeners. */
  reset(): void;
}

/** What a reader needs of a store. */
export type ReadableStore<T> = Pick<Store<T>, 'get' | 'subscribe'>;

export interface StoreOptions {
  /**
   * Starts following a source outside the page (another window's storage, say) when the first
   * listener arrives; what it answers stops it when the last one leaves.
   */
  follow?: () => () => void;
}

const unread = Symbol('unread');

/**
 * A store whose first value is `initial`, or what `initial()` answers on the first read when it
 * is a function (so a value kept in storage is read when it is first needed, not at import).
 */
export function createStore<T>(initial: T | (() => T), options: StoreOptions = {}): Store<T> {
  let value: T | typeof unread = unread;
  const listeners = new Set<() => void>();
  let unfollow: (() => void) | null = null;

  const get = (): T => {
    if (value === unread) value = typeof initial === 'function' ? (initial as () => T)() : initial;
    return value;
  };
  const tell = () => {
    for (const listener of [...listeners]) listener();
  };

  return {
    get,
    set(next) {
      const current = get();
      const resolved = typeof next === 'function' ? (next as (c: T) => T)(current) : next;
      if (Object.is(resolved, current)) return;
      value = resolved;
      tell();
    },
    subscribe(listener) {
      const entry = () => listener();
      listeners.add(entry);
      if (listeners.size === 1 && options.follow) unfollow = options.follow();
      return () => {
        if (!listeners.delete(entry)) return;
        if (listeners.size === 0 && unfollow) {
          unfollow();
          unfollow = null;
        }
      };
    },
    reset() {
      value = unread;
      tell();
    },
  };
}

/** Follows writes of another window to one storage key (null: the storage was cleared). */
export function followStorageKey(key: string, onChange: () => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const onStorage = (e: StorageEvent) => {
    if (e.key === null || e.key === key) onChange();
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}

/**
 * Reads the store, or the part `select` picks, and draws again when it changes. The part is
 * picked again only for a new value, so a selector may build a fresh object without looping.
 */
export function useStore<T>(store: ReadableStore<T>): T;
export function useStore<T, S>(store: ReadableStore<T>, select: (value: T) => S): S;
export function useStore<T, S>(store: ReadableStore<T>, select?: (value: T) => S): T | S {
  const read = useMemo(() => {
    let last: { value: T; picked: T | S } | null = null;
    return () => {
      const value = store.get();
      if (last && Object.is(last.value, value)) return last.picked;
      last = { value, picked: select ? select(value) : value };
      return last.picked;
    };
  }, [store, select]);
  return useSyncExternalStore(store.subscribe, read, read);
}
