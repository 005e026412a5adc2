/// <reference types="node" />
import { symlinkSync, utimesSync } from 'node:fs';
import * as fsp from 'node:fs/promises';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { nodeBatchRead, nodeNotesFs } from './testing/fakePlatform';
import { invalidateNotesIndex, listNotes, notesIndex, notesSummary, readNote, writeNote } from './index';
import type { NotesDirEntry } from './platform';
import { deferred, openTestVault, type TestVault } from './testing/testVault';

let t: TestVault;
afterEach(() => {
  vi.useRealTimers();
  t?.cleanup();
});

describe('building the index', () => {
  it('walks notes, skips hidden and build folders, big and unreadable files, and reads titles and tags', async () => {
    t = openTestVault({
      readDir: async (path) => {
        if (path.endsWith('Locked')) throw new Error('EACCES');
        return nodeNotesFs().readDir(path);
      },
    });
    t.put(
      'Cells.md',
      '---\ntitle: "Cell biology"\ntags: [bio, "exam"]\n---\n# Heading\n#exam #week-3 C#minor\n',
    );
    t.put('Plain.md', 'no title here');
    t.put('Upper.MD', '# not a note: the ending is case-sensitive');
    t.put('.hidden.md', 'hidden');
    t.put('.git/config.md', 'hidden folder');
    t.put('node_modules/x/readme.md', 'skipped');
    t.put('Build/notes.md', 'not skipped: the names compare exactly');
    t.put('build/notes.md', 'skipped');
    t.put('Locked/secret.md', 'the folder cannot be listed');
    t.put('Huge.md', 'x'.repeat(1_048_577));
    t.put('Edge.md', 'x'.repeat(1_048_576));
    const index = await notesIndex();
    expect([...index.notes.keys()].sort()).toEqual(['Build/notes.md', 'Cells.md', 'Edge.md', 'Plain.md']);
    const cells = index.notes.get('Cells.md')!;
    expect(cells.title).toBe('Cell biology');
    expect(cells.tags).toEqual(['bio', 'exam', 'week-3']);
    expect(index.notes.get('Plain.md')!.title).toBe('Plain');
    expect(index.name).toBe('vault');
  });

  it('gives the modification time in seconds', async () => {
    t = openTestVault();
    const abs = t.put('a.md', 'a');
    utimesSync(abs, 1_700_000_000.5, 1_700_000_000.5);
    expect((await notesIndex()).notes.get('a.md')!.mtime).toBeCloseTo(1_700_000_000.5, 2);
  });

  // A file service may report a linked folder as a folder; either way the walk must not loop.
  it.each([
    ['reported as a link', false],
    ['reported as a folder too', true],
  ])('never follows a linked folder into a loop (%s)', async (_name, followed) => {
    t = openTestVault({
      readDir: async (path) => {
        const entries = await nodeNotesFs().readDir(path);
        if (!followed) return entries;
        return Promise.all(
          entries.map(async (e): Promise<NotesDirEntry> => ({
            ...e,
            isDirectory: e.isSymlink ? (await fsp.stat(join(path, e.name))).isDirectory() : e.isDirectory,
          })),
        );
      },
    });
    t.put('Loop/inside.md', 'once');
    t.put('real.md', 'a real note');
    symlinkSync(join(t.vault, 'Loop'), join(t.vault, 'Loop', 'again'));
    symlinkSync(join(t.vault, 'real.md'), join(t.vault, 'linked.md'));
    const index = await notesIndex();
    expect([...index.notes.keys()].sort()).toEqual(['Loop/inside.md', 'linked.md', 'real.md']);
  });

  it('resolves links and lists backlinks newest source first', async () => {
    t = openTestVault();
    t.put('Target.md', '# Target');
    const older = t.put('Old.md', 'see [[target]]');
    const newer = t.put('Sub/New.md', 'line one\nsee [[Target|it]] and [[Target]]');
    utimesSync(older, 1000, 1000);
    utimesSync(newer, 2000, 2000);
    t.put('Self.md', '[[Self]] [[ ]]');
    const note = await readNote('  /Target.md ');
    expect(note.backlinks).toEqual([
      { path: 'Sub/New.md', title: 'New', context: 'see [[Target|it]] and [[Target]]' },
      { path: 'Old.md', title: 'Old', context: 'see [[target]]' },
    ]);
    expect((await readNote('Self.md')).backlinks).toEqual([]);
    await expect(readNote('target.md')).rejects.toThrow("That note isn't in your notes");
  });

  it('lists notes by path without regard to case', async () => {
    t = openTestVault();
    for (const p of ['b.md', 'A/z.md', 'a.md', 'C.md']) t.put(p, p);
    const { name, notes } = await listNotes();
    expect(name).toBe('vault');
    expect(notes.map((n) => n.path)).toEqual(['a.md', 'A/z.md', 'b.md', 'C.md']);
    expect(Object.keys(notes[0]).sort()).toEqual(['mtime', 'path', 'tags', 'title']);
  });
});

describe('the include setting', () => {
  function vaultWithUnits(include: string) {
    t = openTestVault();
    t.settings.set('vaultInclude', include);
    for (const p of [
      'Lumora Inbox.md',
      'Loose.md',
      '_lumora/sort.md',
      'chats/c.md',
      'Memory/m.md',
      'Vessa/v.md',
      'COMP1234/_UNIT.md',
      'COMP1234/Lectures/Week 01/notes.md',
      'Physics/Waves/w.md',
      'Physics/p.md',
      'Other/o.md',
      'Other/_unit.md',
      'NotUnit/Deep/_unit.md',
      'Empty/readme.txt',
    ]) {
      t.put(p, p);
    }
    // Other/_unit.md is a unit hub, so Other counts as a unit folder; NotUnit's hub is too deep.
  }
  const always = [
    'COMP1234/_UNIT.md',
    'COMP1234/Lectures/Week 01/notes.md',
    'Lumora Inbox.md',
    'Memory/m.md',
    'Other/_unit.md',
    'Other/o.md',
    'Vessa/v.md',
    '_lumora/sort.md',
    'chats/c.md',
  ];

  it.each([
    [
      'only the second of two folders exists',
      'Missing, Physics/Waves',
      [...always, 'Physics/Waves/w.md'],
      'Folders to index: "Missing" is not a folder in your notes folder, so it was skipped.',
    ],
    [
      'neither exists',
      ' Nope ,, Gone/** ',
      always,
      'Folders to index: "Nope", "Gone/**" are not folders in your notes folder, so none of your own notes are indexed. Fix or clear that setting.',
    ],
    [
      'two of three are missing',
      'Nope, Gone, physics',
      [...always, 'Physics/Waves/w.md', 'Physics/p.md'],
      'Folders to index: "Nope", "Gone" are not folders in your notes folder, so they were skipped.',
    ],
    [
      'a trailing "**" names the folder before it',
      'Physics/**',
      [...always, 'Physics/Waves/w.md', 'Physics/p.md'],
      undefined,
    ],
    [
      'a repeated entry counts once',
      'physics/waves, ./Physics/Waves/*',
      [...always, 'Physics/Waves/w.md'],
      undefined,
    ],
    ['a folder without notes is no warning', 'Empty', always, undefined],
    ['one file by its path', 'Loose.md', [...always, 'Loose.md'], undefined],
  ])('%s', async (_name, include, paths, warning) => {
    vaultWithUnits(include);
    const index = await notesIndex();
    expect([...index.notes.keys()].sort()).toEqual([...paths].sort());
    expect(index.includeWarning).toBe(warning);
  });

  it.each([[''], ['*'], ['Nope, **'], ['./']])('%j indexes everything', async (include) => {
    vaultWithUnits(include);
    const index = await notesIndex();
    expect(index.notes.size).toBe(13);
    expect(index.includeWarning).toBeUndefined();
  });

  it('shows in the summary', async () => {
    vaultWithUnits('"Missing, Physics"');
    expect(await notesSummary()).toEqual({
      name: 'vault',
      notes: 11,
      warning: 'Folders to index: "Missing" is not a folder in your notes folder, so it was skipped.',
    });
  });
});

describe('the index cache', () => {
  /** A vault with one note whose read waits for `gate`; `reading` resolves once a read began. */
  function openGatedVault() {
    const gate = deferred();
    const reading = deferred();
    t = openTestVault({
      readTextFile: async (path) => {
        reading.resolve();
        await gate.promise;
        return nodeNotesFs().readTextFile(path);
      },
    });
    t.put('a.md', 'a');
    return { gate, reading };
  }

  const start = new Date('2026-03-01T00:00:00Z').getTime();

  function countingVault() {
    const walks = { count: 0 };
    t = openTestVault({
      readDir: async (path) => {
        if (path === t.vault) walks.count++;
        return nodeNotesFs().readDir(path);
      },
    });
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(start);
    return walks;
  }

  it('answers from the cache for 15 seconds, then sees changes made outside the app', async () => {
    const walks = countingVault();
    t.put('a.md', 'a');
    const first = await notesIndex();
    t.put('b.md', 'made in another editor');
    vi.setSystemTime(start + 14_999);
    expect(await notesIndex()).toBe(first);
    vi.setSystemTime(start + 15_000);
    const second = await notesIndex();
    expect(second.notes.has('b.md')).toBe(true);
    expect(walks.count).toBe(2);
  });

  it('shares one build between callers and builds again when forced or when the key changes', async () => {
    const walks = countingVault();
    t.put('a.md', 'a');
    const [x, y] = await Promise.all([notesIndex(), notesIndex()]);
    expect(x).toBe(y);
    expect(walks.count).toBe(1);
    expect(await notesIndex({ force: true })).not.toBe(x);
    t.settings.set('vaultInclude', 'Elsewhere');
    await notesIndex();
    expect(walks.count).toBe(3);
  });

  it('builds again after a write of the app', async () => {
    const walks = countingVault();
    const first = await notesIndex();
    await writeNote('n.md', '# N');
    const second = await notesIndex();
    expect(second).not.toBe(first);
    expect(second.notes.has('n.md')).toBe(true);
    invalidateNotesIndex();
    await notesIndex();
    expect(walks.count).toBe(3);
  });

  it('never hands out a build that was running when a note was written', async () => {
    const { gate, reading } = openGatedVault();
    const during = notesIndex();
    await reading.promise;
    await writeNote('new.md', '# New');
    // A caller after the write must neither join the old build nor get its result from the cache.
    const after = notesIndex();
    gate.resolve();
    const [old, fresh] = await Promise.all([during, after]);
    expect(old.notes.has('new.md')).toBe(false);
    expect(fresh.notes.has('new.md')).toBe(true);
    expect(await notesIndex()).toBe(fresh);
  });

  it('lends the notes of a build made stale while it ran, so the next reads only what changed', async () => {
    const gate = deferred();
    const reading = deferred();
    let reads = 0;
    t = openTestVault({
      readTextFile: async (path) => {
        reads++;
        reading.resolve();
        await gate.promise;
        return nodeNotesFs().readTextFile(path);
      },
    });
    t.put('a.md', 'a');
    t.put('b.md', 'b');
    const during = notesIndex();
    await reading.promise;
    await writeNote('c.md', '# C');
    gate.resolve();
    await during;
    const before = reads;
    expect((await notesIndex()).notes.has('c.md')).toBe(true);
    expect(reads - before).toBe(1);
  });

  it('does not cache a build that finished after a write, even with no caller waiting', async () => {
    const { gate, reading } = openGatedVault();
    const during = notesIndex();
    await reading.promise;
    await writeNote('new.md', '# New');
    gate.resolve();
    await during;
    expect((await notesIndex()).notes.has('new.md')).toBe(true);
  });
});

describe('rebuilding the index', () => {
  const fixture = () => {
    t.put('a.md', '---\ntags: [x]\n---\n# A\nsee [[b]]\n');
    t.put('b.md', '# B\nback to [[a]] #y\n');
    t.put('Week 1/c.md', 'c');
    t.put('big.md', 'x'.repeat(1_048_577));
  };
  const shape = (index: Awaited<ReturnType<typeof notesIndex>>) => ({
    notes: [...index.notes.values()].map((n) => [n.path, n.title, n.tags, [...n.links]]).sort(),
    backlinks: [...index.backlinks].map(([k, v]) => [k, [...v]]).sort(),
  });

  it('reads the same index through the batch read as one file at a time', async () => {
    t = openTestVault();
    fixture();
    const single = shape(await notesIndex({ force: true }));
    t.cleanup();
    t = openTestVault(nodeBatchRead());
    fixture();
    expect(shape(await notesIndex({ force: true }))).toEqual(single);
  });

  it.each([
    ['one file at a time', false],
    ['the batch read', true],
  ])('after a write reads only the changed note again (%s)', async (_name, batched) => {
    const reads = { texts: 0 };
    t = openTestVault(
      batched
        ? nodeBatchRead(reads)
        : {
            readTextFile: (path) => {
              reads.texts++;
              return nodeNotesFs().readTextFile(path);
            },
          },
    );
    fixture();
    const first = await notesIndex();
    expect(reads.texts).toBe(3);
    await writeNote('b.md', '# B again\nno links now');
    t.put('gone.md', 'x');
    const second = await notesIndex();
    expect(reads.texts).toBe(5);
    expect(second.notes.get('b.md')!.title).toBe('B again');
    expect(second.backlinks.get('a.md')).toBeUndefined();
    expect(first.backlinks.get('a.md')?.has('b.md')).toBe(true);
    expect(second.notes.get('a.md')).not.toBe(first.notes.get('a.md'));
    expect(second.notes.get('a.md')!.links.get('b')).toBe('b.md');
    await fsp.rm(join(t.vault, 'gone.md'));
    invalidateNotesIndex();
    expect((await notesIndex()).notes.has('gone.md')).toBe(false);
    expect(reads.texts).toBe(5);
    await notesIndex({ force: true });
    expect(reads.texts).toBe(8);
  });

  it('stands as it was when only a folder was made since it was built', async () => {
    const reads = { texts: 0 };
    t = openTestVault(nodeBatchRead(reads));
    fixture();
    const first = await notesIndex();
    await fsp.mkdir(join(t.vault, 'Week 2'));
    invalidateNotesIndex();
    expect(await notesIndex()).toBe(first);
    expect(reads.texts).toBe(3);
  });

  it('leaves out a note the batch read could not read', async () => {
    t = openTestVault({
      async readTextFiles(paths) {
        return paths.map((p) =>
          p.endsWith('b.md') ? { error: 'EACCES' } : { size: 1, mtime: null, text: 'x' },
        );
      },
    });
    fixture();
    expect([...(await notesIndex()).notes.keys()].sort()).toEqual(['Week 1/c.md', 'a.md', 'big.md']);
  });

  it('reads one file at a time when the file service has no batch read', async () => {
    t = openTestVault({
      readTextFiles: async () => {
        throw new Error('Command plugin:fs|read_text_files not found');
      },
    });
    fixture();
    expect([...(await notesIndex()).notes.keys()].sort()).toEqual(['Week 1/c.md', 'a.md', 'b.md']);
  });
});
