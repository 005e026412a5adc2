/// <reference types="node" />
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { readOwnFile, removeOwnFile, writeOwnFile, writeUniqueFile } from './files';
import { createProject, listProjects, projectScopeOf, removeProject, updateProject } from './projects';

let t: TestVault;
afterEach(() => t?.cleanup());

describe('projects', () => {
  it('creates, edits and removes projects in Vessa/projects.json', async () => {
    t = openTestVault();
    const p = await createProject({
      name: '  Finance\u0007 essay ',
      description: 'Bonds',
      folder: { kind: 'new' },
      unit: 'merq3243',
    });
    expect(p).toMatchObject({
      name: 'Finance essay',
      folder: 'Vessa/Projects/Finance essay',
      source: 'new',
      unit: 'MERQ3243',
    });
    expect(p.id).toMatch(/^p-finance-essay-[0-9a-f]{4}$/);
    expect(existsSync(join(t.vault, 'Vessa/Projects/Finance essay/Knowledge'))).toBe(true);
    const file = readFileSync(join(t.vault, 'Vessa/projects.json'), 'utf8');
    expect(file.startsWith('{\n "v": 1,\n "projects": [\n  {')).toBe(true);
    expect(file.endsWith('}\n')).toBe(true);

    const edited = await updateProject({
      id: p.id,
      name: 'Finance report',
      instructions: 'Cite\r\nAPA\u0001',
    });
    expect(edited).toMatchObject({ name: 'Finance report', instructions: 'Cite\nAPA', folder: p.folder });
    expect(projectScopeOf(edited)).toEqual({
      kind: 'project',
      unit: 'MERQ3243',
      dir: 'Vessa/Projects/Finance essay',
      assessmentId: null,
      label: 'Finance report',
      vessa: p.id,
    });
    await removeProject(p.id);
    expect(await listProjects()).toEqual([]);
    expect(existsSync(join(t.vault, 'Vessa/Projects/Finance essay'))).toBe(true);
    await expect(updateProject({ id: p.id, name: 'x' })).rejects.toThrow(
      'That project is not in your list any more.',
    );
  });

  it('refuses duplicate names in any case and numbers a taken folder', async () => {
    t = openTestVault();
    await createProject({ name: 'Stats', folder: { kind: 'new' } });
    await expect(createProject({ name: 'STATS', folder: { kind: 'new' } })).rejects.toThrow(
      'You already have a project with that name.',
    );
    t.put('Vessa/Projects/Stats- two/keep.md', 'x');
    expect((await createProject({ name: 'Stats: two', folder: { kind: 'new' } })).folder).toBe(
      'Vessa/Projects/Stats- two (2)',
    );
  });

  it.each([
    [{ name: ' ', folder: { kind: 'new' as const } }, 'Give the project a name.'],
    [{ name: 'U', folder: { kind: 'unit' as const, unit: 'nope' } }, 'Choose a unit.'],
    [
      { name: 'U', folder: { kind: 'unit' as const, unit: 'COMP1000' } },
      'COMP1000 has no folder in your notes yet. Open the unit once to make it.',
    ],
    [
      { name: 'A', folder: { kind: 'assessment' as const, dir: '../x' } },
      'Choose an assessment folder inside your notes folder.',
    ],
    [
      { name: 'A', folder: { kind: 'assessment' as const, dir: 'COMP1000/Assignments/Essay' } },
      'That assessment folder is not in your notes folder any more.',
    ],
  ])('refuses %j', async (form, sentence) => {
    t = openTestVault();
    await expect(createProject(form)).rejects.toThrow(sentence);
  });

  it('reads the first 60 valid entries of a projects file', async () => {
    t = openTestVault();
    const entry = (i: number) => ({ id: `p-p${i}`, name: `Project ${i}`, folder: `Vessa/Projects/P${i}` });
    const projects = [
      { id: 'p-Capital', name: 'Bad id', folder: 'x' },
      { id: 'p-p0', name: 'Dup', folder: 'y' },
      ...Array.from({ length: 70 }, (_, i) => entry(i)),
    ];
    projects[1] = entry(0);
    t.put('Vessa/projects.json', JSON.stringify({ v: 1, projects }));
    const list = await listProjects();
    expect(list).toHaveLength(58);
    expect(list[0]).toMatchObject({ id: 'p-p0', source: 'new', unit: null });
    t.put('Vessa/projects.json', '{not json');
    expect(await listProjects()).toEqual([]);
    t.put(
      'Vessa/projects.json',
      JSON.stringify({ v: 1, projects: Array.from({ length: 61 }, (_, i) => entry(i)) }),
    );
    await expect(createProject({ name: 'One more', folder: { kind: 'new' } })).rejects.toThrow(
      'You have 60 projects already. Remove one first.',
    );
  });
});

describe("Vessa's own files", () => {
  it.each([
    'Vessa/projects.json',
    'Vessa/memory.md',
    'Vessa/Projects/Stats/Vessa/memory.md',
    'Vessa/Artifacts/2026-03-01-bonds.json',
    'COMP1000/Vessa/Artifacts/chat-1.json',
  ])('rewrites %s', async (path) => {
    t = openTestVault();
    await writeOwnFile(path, 'text');
    expect(await readOwnFile(path)).toBe('text');
  });

  it.each([
    'Vessa/notes.md',
    'Vessa/Artifacts/Upper.json',
    'Vessa/Artifacts/x.md',
    'MyVessa/projects.json',
    '../Vessa/projects.json',
    'Vessa/../Vessa/projects.json',
    '/Vessa/projects.json',
  ])('refuses %s', async (path) => {
    t = openTestVault();
    await expect(writeOwnFile(path, 'x')).rejects.toThrow('Vessa only rewrites its own files');
  });

  it('removes only artifact files', async () => {
    t = openTestVault();
    await writeOwnFile('Vessa/Artifacts/c.json', '{}');
    await removeOwnFile('Vessa/Artifacts/c.json');
    expect(await readOwnFile('Vessa/Artifacts/c.json')).toBeNull();
    await expect(removeOwnFile('Vessa/projects.json')).rejects.toThrow(
      "Vessa only removes a deleted chat's own artifacts",
    );
  });
});

describe('unique files', () => {
  it('never overwrites and numbers the stem', async () => {
    t = openTestVault();
    expect(await writeUniqueFile('Notes', 'Week 7.MD', 'one')).toEqual({
      path: 'Notes/Week 7.md',
      name: 'Week 7.md',
    });
    expect(await writeUniqueFile('Notes', 'Week 7.md', 'two')).toEqual({
      path: 'Notes/Week 7 (2).md',
      name: 'Week 7 (2).md',
    });
    expect(readFileSync(join(t.vault, 'Notes/Week 7.md'), 'utf8')).toBe('one');
  });

  it('passes over a name another writer took between the check and the write', async () => {
    let raced = false;
    t = openTestVault({
      writeFile: async (path, data, options) => {
        const { writeFileSync } = await import('node:fs');
        if (!raced && path.endsWith('Race.md')) {
          raced = true;
          writeFileSync(path, 'other writer');
        }
        writeFileSync(path, data, { flag: options?.createNew ? 'wx' : 'w' });
      },
    });
    expect((await writeUniqueFile('Notes', 'Race.md', 'mine')).name).toBe('Race (2).md');
    expect(readFileSync(join(t.vault, 'Notes/Race.md'), 'utf8')).toBe('other writer');
  });

  it('gives up after 200 names', async () => {
    t = openTestVault();
    t.put('Notes/Full.md', 'x');
    for (let n = 2; n <= 200; n++) t.put(`Notes/Full (${n}).md`, 'x');
    await expect(writeUniqueFile('Notes', 'Full.md', 'y')).rejects.toThrow(
      'Too many files with that name already',
    );
  });
});
