/// <reference types="node" />
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { setIncognito } from '../chats/incognito';
import { addedText, addProjectFiles, listProjectFiles, projectFileProblem } from './projectFiles';

let t: TestVault | undefined;
afterEach(() => {
  setIncognito(false);
  t?.cleanup();
  t = undefined;
});

const MB = 1024 * 1024;

describe('adding files to a project', () => {
  test.each([
    [{ name: 'Reading.pdf', type: 'application/pdf', size: 40 * MB }, 'Reading.pdf is larger than 30 MB.'],
    [
      { name: 'Slides.zip', type: 'application/zip', size: 1000 },
      'Slides.zip is not a kind of file Vessa can read. PDF, Word, PowerPoint, Excel, CSV, text, markdown and pictures are.',
    ],
    [{ name: 'Reading.pdf', type: 'application/pdf', size: 30 * MB }, null],
    [{ name: 'photo', type: 'image/png', size: 10 }, null],
  ])('%j is checked: %j', (file, want) => {
    expect(projectFileProblem(file)).toBe(want);
  });

  test('files that pass are copied into Knowledge under a free name; the others add nothing', async () => {
    t = openTestVault();
    t.put('Vessa/Projects/Essay/Knowledge/Notes.md', '# Old');
    t.put('Vessa/Projects/Essay/Vessa/memory.md', '## What Vessa remembers');
    const project = { folder: 'Vessa/Projects/Essay' };
    const big = new File([new Uint8Array(31 * MB)], 'Big.pdf', { type: 'application/pdf' });
    const r = await addProjectFiles(project, [
      new File(['# New'], 'Notes.md', { type: 'text/markdown' }),
      new File(['x'], 'Slides.zip', { type: 'application/zip' }),
      big,
    ]);
    expect(r.added).toEqual(['Notes.md']);
    expect(r.problems).toEqual([
      expect.stringContaining('Slides.zip is not a kind of file'),
      'Big.pdf is larger than 30 MB.',
    ]);
    expect(readdirSync(join(t.vault, 'Vessa/Projects/Essay/Knowledge')).sort()).toEqual([
      'Notes (2).md',
      'Notes.md',
    ]);
    expect(addedText(r.added)).toBe('Added Notes.md to the project');
    expect(addedText(['a', 'b'])).toBe('Added 2 files to the project');
    // Vessa's own folder is not one of the project's files.
    expect((await listProjectFiles(project)).map((f) => f.rel)).toEqual([
      'Knowledge/Notes (2).md',
      'Knowledge/Notes.md',
    ]);
  });

  test('nothing is written while incognito is on', async () => {
    t = openTestVault();
    setIncognito(true);
    await expect(
      addProjectFiles({ folder: 'Vessa/Projects/Essay' }, [new File(['a'], 'a.md')]),
    ).rejects.toThrow('Incognito is on, so nothing is written to your notes.');
  });
});
