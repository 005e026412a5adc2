/// <reference types="node" />
import { readdirSync, readFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { nodeNotesFs } from '../testing/fakePlatform';
import { openTestVault, type TestVault } from '../testing/testVault';
import { createAssignmentWorkspace } from './workspace';
import { MAX_ADD_BYTES } from './naming';
import {
  addedFileName,
  addFileToWorkspace,
  listWorkspaceFiles,
  watchWorkspace,
  workspaceChangeMatters,
} from './workspaceFiles';

let t: TestVault;
afterEach(() => t?.cleanup());

const dir = 'COMP1234/Assignments/Essay';
const bytes = (s: string) => new TextEncoder().encode(s);
const inFiles = () => readdirSync(join(t.vault, dir, 'files')).sort();

describe('adding a file', () => {
  it('lower-cases the extension, then takes the next free name', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    expect(await addFileToWorkspace(dir, 'C:\\Users\\me\\Report.PDF', bytes('one'))).toEqual({
      path: `${dir}/files/Report.pdf`,
      name: 'Report.pdf',
    });
    expect((await addFileToWorkspace(dir, 'Report.PDF', bytes('two'))).name).toBe('Report-2.pdf');
    expect(readFileSync(join(t.vault, dir, 'files/Report.pdf'), 'utf8')).toBe('one');
  });

  it('never writes over a file whose name differs only in case', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    t.put(`${dir}/files/report.pdf`, 'the student’s own');
    expect((await addFileToWorkspace(dir, 'Report.pdf', bytes('new'))).name).toBe('Report-2.pdf');
    expect(readFileSync(join(t.vault, dir, 'files/report.pdf'), 'utf8')).toBe('the student’s own');
    expect(inFiles()).toEqual(['Report-2.pdf', 'report.pdf']);
  });

  it('moves on when another writer takes the name between the check and the write', async () => {
    const real = nodeNotesFs();
    let raced = false;
    t = openTestVault({
      writeFile: async (path, data, options) => {
        if (!raced && path.endsWith('/files/notes.txt')) {
          raced = true;
          await real.writeFile(path, bytes('theirs'));
        }
        return real.writeFile(path, data, options);
      },
    });
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    expect((await addFileToWorkspace(dir, 'notes.txt', bytes('mine'))).name).toBe('notes-2.txt');
    expect(readFileSync(join(t.vault, dir, 'files/notes.txt'), 'utf8')).toBe('theirs');
  });

  it.each([
    ['an eleven-letter extension stays in the stem', 'data.abcdefghijk', 'data.abcdefghijk', ''],
    ['a leading dot is no extension', '.env', 'env', ''],
    ['no extension', 'README', 'README', ''],
    ['reserved characters', 'a:b?.txt', 'a-b-', 'txt'],
    ['an empty name', '', 'file', ''],
    ['a long stem', `${'s'.repeat(100)}.docx`, 's'.repeat(72), 'docx'],
  ])('%s', (_label, given, stem, ext) => {
    expect(addedFileName(given)).toEqual({ stem, ext });
  });

  it.each([
    ['no bytes', null, 'Nothing to add'],
    ['more than 200 MB', { byteLength: MAX_ADD_BYTES + 1 } as Uint8Array, 'That file is larger than 200 MB'],
  ])('refuses %s', async (_label, given, message) => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    await expect(addFileToWorkspace(dir, 'x.pdf', given)).rejects.toThrow(message);
  });
});

describe('listing workspace files', () => {
  it('leaves out bookkeeping, hidden, part and linked files, and caches', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    t.put(`${dir}/_workspace.json`, '{}');
    t.put(`${dir}/versions/draft-2025-01-01.md`, 'x');
    t.put(`${dir}/files/_extracted/a.json`, '{}');
    t.put(`${dir}/files/sub/_converted/a.pdf`, 'x');
    t.put(`${dir}/files/sub/versions/kept.txt`, 'x');
    t.put(`${dir}/files/b.docx.part`, 'x');
    t.put(`${dir}/files/.hidden`, 'x');
    t.put(`${dir}/marking/2025-01-01-run1.md`, 'x');
    symlinkSync(join(t.vault, dir, 'brief.md'), join(t.vault, dir, 'files', 'link.md'));
    const files = await listWorkspaceFiles(dir);
    expect(files.map((f) => f.rel)).toEqual([
      'brief.md',
      'draft.md',
      'files/sub/versions/kept.txt',
      'marking/2025-01-01-run1.md',
      'plan.md',
      'rubric.md',
    ]);
    expect(files[2]).toMatchObject({ kind: 'text', size: 1, name: 'kept.txt' });
  });
});

describe('watching a workspace', () => {
  const root = '/notes/COMP1234/Assignments/Essay';

  it.each([
    ['the state file alone', ['_workspace.json'], false],
    ['the state file with the draft', ['_workspace.json', 'draft.md'], true],
    ['an extraction cache', ['files/_extracted/a.json', '_extracted/b.json'], false],
    ['a conversion', ['files/_converted/a.pdf'], false],
    ['a part file', ['files/big.pdf.part'], false],
    ['a new context file', ['files/big.pdf'], true],
    ['a batch without paths', [], true],
  ])('%s', (_label, rels, calls) => {
    expect(
      workspaceChangeMatters(
        root,
        rels.map((r) => `${root}/${r}`),
      ),
    ).toBe(calls);
  });

  it('calls back for a change in the real folder and stops when asked', async () => {
    t = openTestVault();
    await createAssignmentWorkspace('COMP1234', 'Essay', {});
    const seen = vi.fn();
    const stop = await watchWorkspace(dir, seen, 10);
    t.put(`${dir}/_workspace.json`, '{}');
    await new Promise((r) => setTimeout(r, 150));
    expect(seen).not.toHaveBeenCalled();
    t.put(`${dir}/draft.md`, 'changed');
    await vi.waitFor(() => expect(seen).toHaveBeenCalled());
    stop();
  });
});
