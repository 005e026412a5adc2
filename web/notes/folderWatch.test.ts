/// <reference types="node" />
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { changeReachesIndex, followNotesFolder } from './folderWatch';
import { notesIndex } from './index';
import type { NotesFs, NotesWatchEvent } from './platform';
import { notesGeneration } from './stale';
import { openTestVault, type TestVault } from './testing/testVault';

let t: TestVault;
let unfollow: (() => void) | null = null;
afterEach(() => {
  unfollow?.();
  unfollow = null;
  vi.useRealTimers();
  t?.cleanup();
});

describe('which changes reach the index', () => {
  const root = '/home/me/Notes';
  it.each([
    ['a note written', ['COMP1000/Week 1/notes.md'], true],
    ['a folder renamed', ['COMP1000/Week 1', 'COMP1000/Week 01'], true],
    ['a note in a hidden folder', ['.obsidian/workspace.md'], false],
    ['a hidden part file', ['COMP1000/.notes.md.part'], false],
    ['a note under a skipped folder', ['code/node_modules/x/readme.md'], false],
    ['a downloaded PDF', ['COMP1000/Lectures/Week 1 slides.PDF'], false],
    ["the app's own JSON", ['_lumora/materials.json'], false],
    ['a PDF and a note together', ['a.pdf', 'b.md'], true],
    ['a path outside the folder', ['/home/me/Notes2/a.md'], false],
    ['a batch that names nothing', [], true],
  ])('%s: %s', (_label, rels, reaches) => {
    const paths = rels.map((r) => (r.startsWith('/') ? r : `${root}/${r}`));
    expect(changeReachesIndex(root, paths)).toBe(reaches);
  });
});

/** A watch source the test fires by hand; each started watch is kept with its folder. */
function fakeWatches() {
  const started: { root: string; fire: (event: NotesWatchEvent) => void; stopped: boolean }[] = [];
  const watch: NotesFs['watch'] = async (paths, callback, options) => {
    expect(options).toMatchObject({ recursive: true });
    const w = { root: String(paths), fire: callback, stopped: false };
    started.push(w);
    return () => {
      w.stopped = true;
    };
  };
  return { started, watch };
}

const start = new Date('2026-03-01T00:00:00Z').getTime();

function watchedVault() {
  const watches = fakeWatches();
  t = openTestVault({ watch: watches.watch });
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(start);
  return watches;
}

describe('the watch on the notes folder', () => {
  it('marks the index stale for a change made outside the app, inside its 15 seconds', async () => {
    const { started } = watchedVault();
    unfollow = followNotesFolder();
    t.put('a.md', '# A');
    const first = await notesIndex();
    await notesIndex();
    expect(started.map((w) => w.root)).toEqual([t.vault]);

    // A change the index never holds leaves the cached index as it was.
    const generation = notesGeneration();
    started[0].fire({ paths: [join(t.vault, 'slides.pdf')] });
    expect(notesGeneration()).toBe(generation);
    expect(await notesIndex()).toBe(first);

    t.put('b.md', '# B, from another editor');
    started[0].fire({ paths: [join(t.vault, 'b.md')] });
    vi.setSystemTime(start + 1_000);
    const second = await notesIndex();
    expect([...second.notes.keys()].sort()).toEqual(['a.md', 'b.md']);
    expect(second.notes.get('a.md')).toBeDefined();
    expect(started).toHaveLength(1);
  });

  it('moves to a new folder, stopping the old watch, and stops when no one follows', async () => {
    const { started } = watchedVault();
    unfollow = followNotesFolder();
    t.put('a.md', '# A');
    await notesIndex();
    const other = join(t.base, 'other');
    mkdirSync(other);
    t.settings.set('vaultPath', other);
    const elsewhere = await notesIndex();
    expect(started.map((w) => [w.root, w.stopped])).toEqual([
      [t.vault, true],
      [other, false],
    ]);
    // The old folder's late news is not the new folder's.
    const generation = notesGeneration();
    started[0].fire({ paths: [join(t.vault, 'a.md')] });
    expect(notesGeneration()).toBe(generation);
    expect(await notesIndex()).toBe(elsewhere);

    unfollow();
    unfollow = null;
    await vi.waitFor(() => expect(started[1].stopped).toBe(true));
  });

  it('starts no watch unless the app follows the folder, and the 15 seconds still hold', async () => {
    const { started } = watchedVault();
    t.put('a.md', '# A');
    const first = await notesIndex();
    t.put('b.md', '# B');
    expect(await notesIndex()).toBe(first);
    expect(started).toHaveLength(0);
    vi.setSystemTime(start + 15_000);
    expect((await notesIndex()).notes.has('b.md')).toBe(true);
  });

  it('lets the index work on when the folder cannot be watched', async () => {
    t = openTestVault({ watch: () => Promise.reject(new Error('no inotify watches left')) });
    unfollow = followNotesFolder();
    t.put('a.md', '# A');
    expect((await notesIndex()).notes.has('a.md')).toBe(true);
  });
});
