/// <reference types="node" />
import { existsSync, readdirSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { connectNotes } from './index';
import { openTestVault, type TestVault } from './testing/testVault';
import { createAssignmentWorkspace } from './workspaces';
import {
  ensureUnitFolder,
  makeOwnFolder,
  startWorkspace,
  unitWorkspaces,
  useWorkspaces,
} from './workspaceSlots';

let t: TestVault | null = null;
afterEach(() => {
  t?.cleanup();
  t = null;
});

describe('the unit pages read workspaces as their own records', () => {
  it('links a learning-platform workspace to its assessment id and an own folder to none', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', { id: '77:42', name: 'Essay | final' });
    await makeOwnFolder('COMP1234', 'Reading log');
    const list = await unitWorkspaces('COMP1234');
    expect(list).toEqual([
      {
        path: 'COMP1234/Assignments/Essay',
        name: 'Essay | final',
        assessmentId: '77:42',
        hasRubric: false,
        editedAt: null,
      },
      {
        path: 'COMP1234/Assignments/Reading log',
        name: 'Reading log',
        assessmentId: null,
        hasRubric: false,
        editedAt: null,
      },
    ]);
  });

  it('counts only a change after creation as written', async () => {
    t = openTestVault();
    const fresh = await startWorkspace({ id: '77:42', unit: 'COMP1234', name: 'Essay' });
    expect(fresh).toMatchObject({
      path: 'COMP1234/Assignments/Essay',
      assessmentId: '77:42',
      editedAt: null,
    });
    const later = new Date(Date.now() + 60_000);
    utimesSync(join(t.vault, 'COMP1234/Assignments/Essay/draft.md'), later, later);
    const [w] = await unitWorkspaces('COMP1234');
    // File systems keep the time to the second at worst.
    expect(Math.abs((w.editedAt?.getTime() ?? 0) - later.getTime())).toBeLessThan(1000);
  });

  it('a manual assessment keeps its own id on the workspace it started', async () => {
    t = openTestVault();
    const w = await startWorkspace({ id: 'manual-1', unit: 'COMP1234', name: 'Group poster' });
    expect(w).toMatchObject({ path: 'COMP1234/Assignments/Group poster', assessmentId: 'manual-1' });
    expect(readdirSync(join(t.vault, w.path)).sort()).toEqual([
      '_assignment.md',
      '_extracted',
      'brief.md',
      'draft.md',
      'files',
      'marking',
      'plan.md',
      'rubric.md',
      'versions',
    ]);
  });

  it('the AI-use log gets path, title, folder and assignment id', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', { id: '77:42', name: 'Essay | final' });
    expect(await useWorkspaces('COMP1234')).toEqual([
      { path: 'COMP1234/Assignments/Essay', name: 'Essay | final', folder: 'Essay', assignmentId: '42' },
    ]);
  });
});

describe('without a notes folder', () => {
  it('lists none and makes no unit folder', async () => {
    t = openTestVault();
    t.settings.delete('vaultPath');
    expect(await unitWorkspaces('COMP1234')).toEqual([]);
    expect(await useWorkspaces('COMP1234')).toEqual([]);
    expect(await ensureUnitFolder('COMP1234')).toBeNull();
    expect(existsSync(join(t.base, 'home'))).toBe(false);
  });

  it('outside the desktop app answers the same', async () => {
    connectNotes(null);
    expect(await unitWorkspaces('COMP1234')).toEqual([]);
    expect(await ensureUnitFolder('COMP1234')).toBeNull();
  });
});

describe('opening a unit', () => {
  it('makes its hub and folders once and keeps what the student wrote', async () => {
    t = openTestVault();
    expect(await ensureUnitFolder('COMP1234')).toEqual({
      unit: 'COMP1234',
      root: 'COMP1234',
      created: expect.arrayContaining(['COMP1234', 'COMP1234/_unit.md', 'COMP1234/Exam']),
    });
    expect(readdirSync(join(t.vault, 'COMP1234')).sort()).toEqual([
      'Assignments',
      'Exam',
      'Lectures',
      'Tutorials',
      '_unit.md',
    ]);
    t.put('COMP1234/_unit.md', 'my hub');
    expect((await ensureUnitFolder('COMP1234'))?.created).toEqual([]);
  });
});
