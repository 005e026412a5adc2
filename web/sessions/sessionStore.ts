// The one store of sessions: every patch is kept in local storage at once, and a filed session's
// changed files are written to its folder 1.5 s after the last patch. A failed local save or file
// write is kept in the store's state, so the screens can say so instead of "Filed".
import { useSyncExternalStore } from 'react';
import { isDesktopApp } from '../bridge';
import { setSessionFrontmatter, writeSessionText } from '../notes/workspaces';
import { createStore } from '../lib/store';
import {
  changedSessionFiles,
  emptySession,
  parseSessions,
  reviseFlagChange,
  sessionFlushDelay,
  sessionKey,
  sessionsKey,
  type SessionMap,
  type SessionStream,
  type StudySession,
} from './sessionRecord';

export interface SessionFileIo {
  desktop(): boolean;
  writeText(folder: string, file: string, body: string, placeholder: string): Promise<unknown>;
  setRevise(folder: string, on: boolean): Promise<unknown>;
}

export interface SessionStorage {
  read(): string | null;
  /** Throws when the storage refuses the value (full, or switched off). */
  write(text: string): void;
}

export interface SessionsState {
  map: SessionMap;
  /** The last local save failed: typing since then is only in this window. */
  storageFull: boolean;
  /** Per session key, the files whose last write failed, with the reason. */
  unwritten: Record<string, { file: string; reason: string }[]>;
}

const browserStorage: SessionStorage = {
  read() {
    try {
      return window.localStorage.getItem(sessionsKey);
    } catch {
      return null;
    }
  },
  write(text) {
    window.localStorage.setItem(sessionsKey, text);
  },
};

const desktopIo: SessionFileIo = {
  desktop: isDesktopApp,
  writeText: (folder, file, body, placeholder) => writeSessionText(folder, file, body, placeholder),
  setRevise: (folder, on) => setSessionFrontmatter(folder, 'review.md', 'revise', on ? 'true' : null),
};

const reasonOf = (e: unknown) => (e instanceof Error ? e.message : String(e || 'Something went wrong.'));

export function makeSessionStore(
  io: SessionFileIo = desktopIo,
  storage: SessionStorage = browserStorage,
  now: () => number = Date.now,
) {
  const state = createStore<SessionsState>(() => ({
    map: parseSessions(storage.read()),
    storageFull: false,
    unwritten: {},
  }));
  const pending = new Map<string, { before: StudySession | null; after: StudySession }>();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let flushing: Promise<void> = Promise.resolve();

  function save(map: SessionMap): boolean {
    try {
      storage.write(JSON.stringify(map));
      return true;
    } catch {
      return false;
    }
  }

  function get(unit: string, stream: SessionStream, week: number): StudySession | null {
    return state.get().map[sessionKey(unit, stream, week)] ?? null;
  }

  function patch(
    unit: string,
    stream: SessionStream,
    week: number,
    fields: Partial<StudySession>,
  ): StudySession {
    const key = sessionKey(unit, stream, week);
    const current = state.get();
    const old = current.map[key] ?? null;
    const next: StudySession = { ...(old ?? emptySession(unit, stream, week)), ...fields, updatedAt: now() };
    const map = { ...current.map, [key]: next };
    const saved = save(map);
    state.set({ ...current, map, storageFull: !saved });
    const p = pending.get(key);
    pending.set(key, { before: p ? p.before : old, after: next });
    if (timer) clearTimeout(timer);
    timer = setTimeout(() => void flush(), sessionFlushDelay);
    return next;
  }

  function forget(unit: string, stream: SessionStream, week: number) {
    const key = sessionKey(unit, stream, week);
    const current = state.get();
    const map = { ...current.map };
    delete map[key];
    pending.delete(key);
    state.set({ ...current, map, storageFull: !save(map) });
  }

  function setUnwritten(key: string, list: { file: string; reason: string }[]) {
    const current = state.get();
    const unwritten = { ...current.unwritten };
    if (list.length > 0) unwritten[key] = list;
    else delete unwritten[key];
    state.set({ ...current, unwritten });
  }

  async function flushOne(key: string, before: StudySession | null, after: StudySession) {
    const folder = after.sessionPath as string;
    // Files that failed last time are written again with this flush, whether or not they changed.
    const failed = new Set((state.get().unwritten[key] ?? []).map((f) => f.file));
    const changed = new Set(changedSessionFiles(before, after).map((f) => f.file));
    const files = changedSessionFiles(null, after).filter((f) => changed.has(f.file) || failed.has(f.file));
    const results = await Promise.all(
      files.map((f) =>
        io.writeText(folder, f.file, f.body, f.placeholder).then(
          () => null,
          (e: unknown) => ({ file: f.file, reason: reasonOf(e) }),
        ),
      ),
    );
    const stillFailed = (state.get().unwritten[key] ?? []).filter(
      (f) => !files.some((w) => w.file === f.file),
    );
    const errors = [
      ...stillFailed,
      ...results.filter((r): r is { file: string; reason: string } => r !== null),
    ];
    const flag = reviseFlagChange(before, after);
    if (flag !== null) {
      await io.setRevise(folder, flag).catch((e: unknown) => {
        errors.push({ file: 'review.md', reason: reasonOf(e) });
      });
    }
    setUnwritten(key, errors);
  }

  /** Writes every pending change of a filed session; answers once the writes have settled. */
  function flush(): Promise<void> {
    if (timer) clearTimeout(timer);
    timer = null;
    const work = [...pending.entries()];
    pending.clear();
    flushing = flushing.then(async () => {
      if (!io.desktop()) return;
      await Promise.all(
        work.filter(([, p]) => p.after.sessionPath).map(([key, p]) => flushOne(key, p.before, p.after)),
      );
    });
    return flushing;
  }

  return { state, get, patch, forget, flush };
}

export type SessionStore = ReturnType<typeof makeSessionStore>;

let shared: SessionStore | null = null;
export const sessionStore = (): SessionStore => (shared ??= makeSessionStore());

export function useSessionsState(store: SessionStore = sessionStore()): SessionsState {
  return useSyncExternalStore(store.state.subscribe, store.state.get, store.state.get);
}

/** The screens' view of the store: the map, one record, and the operations. */
export function useSessions(store: SessionStore = sessionStore()) {
  const s = useSessionsState(store);
  return {
    store: s.map,
    get: store.get,
    patch: store.patch,
    forget: store.forget,
    flush: store.flush,
    state: s,
  };
}
