/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import {
  createVaultFile,
  listVaultFolder,
  makeVaultFolder,
  readVaultText,
  removeVaultFile,
  vaultFolderExists,
  writeVaultText,
} from './index';
import { openTestVault, type TestVault } from './testing/testVault';

let t: TestVault;
afterEach(() => t?.cleanup());

describe('files by relative path', () => {
  it('writes, reads, lists and removes the app JSON files beside the notes', async () => {
    t = openTestVault();
    expect(await listVaultFolder('Vessa')).toEqual([]);
    expect(await writeVaultText('Vessa/Artifacts/c.json', '{}\n')).toEqual({
      path: 'Vessa/Artifacts/c.json',
    });
    expect(await readVaultText('Vessa/Artifacts/c.json')).toBe('{}\n');
    expect(await readVaultText('Vessa/none.json')).toBeNull();
    expect((await listVaultFolder('Vessa')).map((e) => [e.name, e.isDirectory])).toEqual([
      ['Artifacts', true],
    ]);
    await removeVaultFile('Vessa/Artifacts/c.json');
    await removeVaultFile('Vessa/Artifacts/c.json');
    expect(await readVaultText('Vessa/Artifacts/c.json')).toBeNull();
    await makeVaultFolder('Vessa/Projects/Stats');
    expect(await vaultFolderExists('Vessa/Projects/Stats')).toBe(true);
    expect(await vaultFolderExists('Vessa/Projects/None')).toBe(false);
  });

  it('creates a file only where none is', async () => {
    t = openTestVault();
    expect(await createVaultFile('Notes/a.md', 'first')).toBe(true);
    expect(await createVaultFile('Notes/a.md', 'second')).toBe(false);
    expect(readFileSync(join(t.vault, 'Notes/a.md'), 'utf8')).toBe('first');
  });

  it.each([
    [
      'a climb out',
      () => writeVaultText('../x.json', '{}'),
      'That note path is not inside your notes folder',
    ],
    [
      'an absolute path',
      () => readVaultText('/etc/passwd.json'),
      'That note path is not inside your notes folder',
    ],
    ['a script', () => writeVaultText('Vessa/run.sh', 'x'), 'Lumora does not import that kind of file'],
    [
      'a folder outside',
      () => listVaultFolder('Chats/../../x'),
      'That note path is not inside your notes folder',
    ],
  ])('refuses %s', async (_name, action, sentence) => {
    t = openTestVault();
    await expect(action()).rejects.toThrow(sentence);
  });
});
