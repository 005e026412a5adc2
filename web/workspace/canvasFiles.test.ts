/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { createAssignmentWorkspace } from '../notes/workspaces';
import type { CourseModule, ModuleItem } from '../study/materials/materials';
import { downloadCanvasFileToWorkspace } from './canvasFiles';
import { moduleFiles } from './CanvasMaterials';

let t: TestVault;
afterEach(() => t?.cleanup());

const item = (over: Partial<ModuleItem>): ModuleItem => ({
  id: 'i',
  type: 'File',
  title: 'x',
  contentId: null,
  pageUrl: null,
  position: 1,
  indent: 0,
  htmlUrl: null,
  externalUrl: null,
  fileIds: [],
  fileIdsError: null,
  kind: 'Materials',
  ...over,
});

it("lists a module's files, and a page by the first file it embeds", () => {
  const m: CourseModule = {
    id: 'm',
    name: 'Week 1',
    position: 1,
    week: 1,
    itemCount: 3,
    items: [
      item({ title: 'Unit outline.pdf', fileIds: ['10'] }),
      item({ type: 'Page', title: 'Readings', fileIds: ['20', '21'] }),
      item({ type: 'Quiz', title: 'Quiz 1' }),
    ],
  };
  expect(moduleFiles(m).map((f) => [f.fileId, f.title, f.via])).toEqual([
    ['10', 'Unit outline.pdf', 'file-item'],
    ['20', 'Readings', 'page'],
  ]);
});

it('copies the downloaded file into files/ beside one of the same name, and says when it failed', async () => {
  t = openTestVault();
  const ws = await createAssignmentWorkspace('ABCD1234', 'Essay');
  t.put(`${ws.dir}/files/outline.pdf`, 'mine');
  const download = (async () => {
    const path = t.put('ABCD1234/Materials/outline.pdf', 'from canvas');
    return { path, name: 'outline.pdf' };
  }) as never;
  const got = await downloadCanvasFileToWorkspace(
    { fileId: '10', kind: 'Materials', title: 'Outline' },
    'ABCD1234',
    ws.dir,
    download,
  );
  expect(got.toast).toBe(`Added ${ws.dir}/files/outline-2.pdf`);
  expect(readFileSync(join(t.vault, ws.dir, 'files/outline.pdf'), 'utf8')).toBe('mine');
  expect(readFileSync(join(t.vault, ws.dir, 'files/outline-2.pdf'), 'utf8')).toBe('from canvas');
  const failed = await downloadCanvasFileToWorkspace(
    { fileId: '11', kind: 'Materials', title: 'Reading' },
    'ABCD1234',
    ws.dir,
    (async () => {
      throw new Error('That file is locked in Canvas');
    }) as never,
  );
  expect(failed).toEqual({ toast: 'Could not add Reading: That file is locked in Canvas', path: null });
});
