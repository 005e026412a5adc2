/// <reference types="node" />
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { nodeNotesFs } from './testing/fakePlatform';
import {
  deleteNote,
  moveVaultFile,
  noteExists,
  readOwnJson,
  readVaultBytes,
  vaultFileExists,
  writeNote,
  writeNoteAtomic,
  writeOwnJson,
  writeVaultBytes,
} from './index';
import { deferred, openTestVault, type TestVault } from './testing/testVault';

let t: TestVault;
afterEach(() => t?.cleanup());

describe('writing notes', () => {
  it('creates parent folders and answers the normalised path', async () => {
    t = openTestVault();
    expect(await writeNote('COMP1234/./Lectures//Week 01/notes.md', '# Notes\n')).toEqual({
      path: 'COMP1234/Lectures/Week 01/notes.md',
    });
    expect(readFileSync(join(t.vault, 'COMP1234/Lectures/Week 01/notes.md'), 'utf8')).toBe('# Notes\n');
    expect(await noteExists('COMP1234/Lectures/Week 01/notes.md')).toBe(true);
    await deleteNote('COMP1234/Lectures/Week 01/notes.md');
    await deleteNote('COMP1234/Lectures/Week 01/notes.md');
    expect(await noteExists('COMP1234/Lectures/Week 01/notes.md')).toBe(false);
  });

  it.each([
    ['a climb out', () => writeNote('../escape.md', 'x'), 'That note path is not inside your notes folder'],
    [
      'an absolute path',
      () => writeNote('/tmp/escape.md', 'x'),
      'That note path is not inside your notes folder',
    ],
    [
      'a climb hidden inside',
      () => writeNote('a/../../escape.md', 'x'),
      'That note path is not inside your notes folder',
    ],
    ['a text file as a note', () => writeNote('notes.txt', 'x'), 'A note has to be a .md file'],
    [
      'a program as bytes',
      () => writeVaultBytes('tool.exe', new Uint8Array([1])),
      'Lumora does not import that kind of file',
    ],
    [
      'an atomic climb out',
      () => writeNoteAtomic('../escape.md', 'x'),
      'That note path is not inside your notes folder',
    ],
    ['a deletion out', () => deleteNote('../escape.md'), 'That note path is not inside your notes folder'],
    ['a read out', () => readVaultBytes('../secret.pdf'), 'That note path is not inside your notes folder'],
  ])('refuses %s', async (_name, run, message) => {
    t = openTestVault();
    await expect(run()).rejects.toThrow(message);
    expect(existsSync(join(t.base, 'escape.md'))).toBe(false);
  });

  it('writes atomically through a hidden part file that never stays behind', async () => {
    t = openTestVault();
    t.put('Chats/chat.md', 'old');
    expect(await writeNoteAtomic('Chats/chat.MD', 'new')).toEqual({ path: 'Chats/chat.MD' });
    expect(readdirSync(join(t.vault, 'Chats')).sort()).toEqual(['chat.MD', 'chat.md']);
    expect(await writeNoteAtomic('Deep/New/chat.md', 'made')).toEqual({ path: 'Deep/New/chat.md' });
    expect(readFileSync(join(t.vault, 'Deep/New/chat.md'), 'utf8')).toBe('made');
  });

  it('reports a failed write and leaves the old note whole', async () => {
    const seen: string[] = [];
    t = openTestVault({
      writeTextFile: async (path) => {
        seen.push(path);
        throw new Error('disk full');
      },
    });
    t.put('a.md', 'old');
    await expect(writeNoteAtomic('a.md', 'new')).rejects.toThrow('disk full');
    // The note itself is written; the shell puts the whole file in place or nothing.
    expect(seen).toEqual([join(t.vault, 'a.md')]);
    expect(readdirSync(t.vault)).toEqual(['a.md']);
    expect(readFileSync(join(t.vault, 'a.md'), 'utf8')).toBe('old');
  });

  it('lets overlapping atomic saves of one note land in order', async () => {
    const firstWrite = deferred();
    let writes = 0;
    t = openTestVault({
      writeTextFile: async (path, data, options) => {
        // The first save is slow to write its part file; the second must not overtake it.
        if (writes++ === 0) await firstWrite.promise;
        return nodeNotesFs().writeTextFile(path, data, options);
      },
    });
    const one = writeNoteAtomic('chat.md', 'first');
    const two = writeNoteAtomic('chat.md', 'second');
    setTimeout(() => firstWrite.resolve(), 20);
    await Promise.all([one, two]);
    expect(readFileSync(join(t.vault, 'chat.md'), 'utf8')).toBe('second');
    expect(readdirSync(t.vault)).toEqual(['chat.md']);
  });
});

describe('binary files', () => {
  it('writes, tests and reads any import kind, and answers null for what is not there', async () => {
    t = openTestVault();
    const bytes = new Uint8Array([0, 255, 10, 13]);
    expect(await writeVaultBytes('Unit/files/Scan.PNG', bytes)).toEqual({ path: 'Unit/files/Scan.PNG' });
    expect(await vaultFileExists('Unit/files/Scan.PNG')).toBe(true);
    expect(await readVaultBytes('Unit/files/Scan.PNG')).toEqual(bytes);
    expect(await readVaultBytes('Unit/files/missing.pdf')).toBeNull();
  });
});

describe('moveVaultFile', () => {
  it('takes the next free name when the destination is taken', async () => {
    t = openTestVault();
    t.put('in/a.pdf', 'A');
    t.put('in/b.pdf', 'B');
    t.put('in/c.pdf', 'C');
    t.put('out/report.pdf', 'taken');
    t.put('out/report 2.pdf', 'taken too');
    expect(await moveVaultFile('in/a.pdf', 'out/report.pdf')).toEqual({ path: 'out/report 3.pdf' });
    expect(await moveVaultFile('in/b.pdf', 'new/deep/report.pdf')).toEqual({ path: 'new/deep/report.pdf' });
    expect(await moveVaultFile('in/c.pdf', 'out/Report.PDF')).toEqual({ path: 'out/Report.PDF' });
    expect(readFileSync(join(t.vault, 'out/report 3.pdf'), 'utf8')).toBe('A');
    expect(readFileSync(join(t.vault, 'out/report.pdf'), 'utf8')).toBe('taken');
    expect(existsSync(join(t.vault, 'in/a.pdf'))).toBe(false);
  });

  it.each([
    ['a kind change', 'x.pdf', 'x.md', 'A move cannot change what kind of file it is'],
    [
      'a kind change that drops the ending',
      'x.pdf',
      'x.pdf.txt',
      'A move cannot change what kind of file it is',
    ],
    ['a missing source', 'gone.pdf', 'y.pdf', "That note isn't in your notes folder any more"],
    ['an unknown kind', 'x.pdf', 'x.exe', 'Lumora does not import that kind of file'],
    ['a move out', 'x.pdf', '../x.pdf', 'That note path is not inside your notes folder'],
  ])('refuses %s', async (_name, from, to, message) => {
    t = openTestVault();
    t.put('x.pdf', 'X');
    await expect(moveVaultFile(from, to)).rejects.toThrow(message);
    expect(readFileSync(join(t.vault, 'x.pdf'), 'utf8')).toBe('X');
  });

  it('gives up after 999 names', async () => {
    t = openTestVault({
      exists: async (path) => path.endsWith('.pdf'),
    });
    await expect(moveVaultFile('a.pdf', 'b.pdf')).rejects.toThrow(
      'There are already 999 files with that name in that folder',
    );
  });
});

describe("the app's own JSON files", () => {
  it('writes and reads only plain names in _lumora', async () => {
    t = openTestVault();
    expect(await readOwnJson('sort-log.json')).toBeNull();
    await writeOwnJson('sort-log.json', '{"v": 1}\n');
    expect(readFileSync(join(t.vault, '_lumora/sort-log.json'), 'utf8')).toBe('{"v": 1}\n');
    expect(await readOwnJson('sort-log.json')).toBe('{"v": 1}\n');
    for (const bad of ['../x.json', 'Sort.json', '-x.json', 'x.txt', 'a/b.json', '.json']) {
      await expect(readOwnJson(bad)).rejects.toThrow("That is not one of Lumora's own files");
      await expect(writeOwnJson(bad, '{}')).rejects.toThrow("That is not one of Lumora's own files");
    }
  });
});
