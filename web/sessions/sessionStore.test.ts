import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { makeSessionStore, type SessionFileIo, type SessionStorage } from './sessionStore';

function fakeIo(fail: Set<string> = new Set()) {
  const writes: string[] = [];
  const flags: boolean[] = [];
  const io: SessionFileIo = {
    desktop: () => true,
    async writeText(folder, file, body) {
      if (fail.has(file)) throw new Error('The disk is offline.');
      writes.push(`${folder}/${file}=${body}`);
    },
    async setRevise(_folder, on) {
      flags.push(on);
    },
  };
  return { io, writes, flags, fail };
}

function memoryStorage(full = { on: false }): SessionStorage & { text: string | null } {
  const s = {
    text: null as string | null,
    read: () => s.text,
    write(t: string) {
      if (full.on) throw new DOMException('quota', 'QuotaExceededError');
      s.text = t;
    },
  };
  return s;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the session store', () => {
  test('a filed session writes its changed files 1.5 s after the last patch', async () => {
    const { io, writes } = fakeIo();
    const store = makeSessionStore(io, memoryStorage());
    store.patch('X', 'lecture', 1, { sessionPath: 'X/Lectures/Week 01', notes: 'a' });
    await store.flush();
    writes.length = 0;
    store.patch('X', 'lecture', 1, { notes: 'abc' });
    store.patch('X', 'lecture', 1, { notes: 'ab' });
    await vi.advanceTimersByTimeAsync(1400);
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(writes).toEqual(['X/Lectures/Week 01/notes.md=ab']);
  });

  test('an unfiled session stays in the app and in local storage only', async () => {
    const { io, writes } = fakeIo();
    const storage = memoryStorage();
    const store = makeSessionStore(io, storage);
    store.patch('X', 'lecture', 1, { notes: 'typed' });
    await store.flush();
    expect(writes).toEqual([]);
    expect(makeSessionStore(io, storage).get('X', 'lecture', 1)?.notes).toBe('typed');
  });

  test('a failed file write is kept as unwritten and written again on the next flush', async () => {
    const { io, writes, fail } = fakeIo(new Set(['notes.md']));
    const store = makeSessionStore(io, memoryStorage());
    store.patch('X', 'lecture', 1, { sessionPath: 'F', notes: 'a' });
    await store.flush();
    expect(store.state.get().unwritten['X|lecture|1']).toEqual([
      { file: 'notes.md', reason: 'The disk is offline.' },
    ]);
    fail.clear();
    store.patch('X', 'lecture', 1, { transcript: 't' });
    await store.flush();
    expect(writes.slice(-2)).toEqual(['F/notes.md=a', 'F/transcript.md=t']);
    expect(store.state.get().unwritten['X|lecture|1']).toBeUndefined();
  });

  test('a full local storage is reported at once and cleared by the next save that fits', () => {
    const full = { on: true };
    const store = makeSessionStore(fakeIo().io, memoryStorage(full));
    store.patch('X', 'lecture', 1, { notes: 'a' });
    expect(store.state.get().storageFull).toBe(true);
    expect(store.get('X', 'lecture', 1)?.notes).toBe('a');
    full.on = false;
    store.patch('X', 'lecture', 1, { notes: 'ab' });
    expect(store.state.get().storageFull).toBe(false);
  });

  test('a tutorial flagged before filing gets its revise flag once filed', async () => {
    const { io, flags } = fakeIo();
    const store = makeSessionStore(io, memoryStorage());
    store.patch('X', 'tutorial', 2, { flagged: true });
    await store.flush();
    store.patch('X', 'tutorial', 2, { sessionPath: 'X/Tutorials/Week 02', attempt: 'w' });
    await store.flush();
    expect(flags).toEqual([true]);
  });
});
