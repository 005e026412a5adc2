import { afterEach, describe, expect, test } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { connectNotes, invalidateNotesIndex } from '../notes';
import type { MaterialsIndex } from '../study/materials/materials';
import { sessionFileTarget, unitFolderOverview } from './unitFolder';

// The sessions area's reading of an item's title, as far as these cases need it.
const roleOf = (title: string) =>
  /question|tutorial/i.test(title) ? 'questions' : /slide|lecture/i.test(title) ? 'slides' : 'other';

const entry = (id: string, path: string) => ({
  fileId: id,
  unit: 'MERQ3243',
  kind: 'Lectures' as const,
  path,
  name: path.slice(path.lastIndexOf('/') + 1),
  size: 1,
  contentType: 'application/pdf',
  downloadedAt: '',
});

describe('the deck of a session', () => {
  const index: MaterialsIndex = {
    version: 1,
    files: {
      'MERQ3243:1': entry('1', 'MERQ3243/Lectures/Week 04/slides.pdf'),
      'MERQ3243:2': entry('2', 'MERQ3243/Tutorials/Week 04/tut4.pdf'),
      'MERQ3243:3': entry('3', '/elsewhere/outside.pdf'),
      'BIOL1010:4': entry('4', 'BIOL1010/Tutorials/Week 04/other.pdf'),
    },
  };
  const items = [
    { type: 'File', title: 'Week 4 lecture slides', contentId: '1', fileIds: [] },
    { type: 'Page', title: 'Tutorial 4 questions', contentId: null, fileIds: ['3', '2'] },
    { type: 'File', title: 'Tutorial 4 extra', contentId: '4', fileIds: [] },
  ];

  test.each([
    ['tutorial', 'tut4.pdf'],
    ['lecture', 'slides.pdf'],
  ] as const)('for a %s the best-scored downloaded file wins', (stream, name) => {
    expect(sessionFileTarget(items, index, 'merq3243', stream, roleOf)?.name).toBe(name);
  });

  test('nothing downloaded gives no deck', () => {
    expect(sessionFileTarget(items, { version: 1, files: {} }, 'MERQ3243', 'lecture', roleOf)).toBeNull();
  });
});

describe("a unit folder's overview", () => {
  let t: TestVault | null = null;
  afterEach(() => {
    t?.cleanup();
    t = null;
  });

  test('without a notes folder it is none, not a failure', async () => {
    connectNotes(null);
    invalidateNotesIndex();
    expect(await unitFolderOverview('MERQ3243')).toBeNull();
  });

  test('week notes, study sets and files of the unit, and nothing of another unit', async () => {
    t = openTestVault();
    t.put('MERQ3243/Lectures/Week 03/notes.md', '# Reefs\n\nPolyps build reefs.\n');
    t.put('MERQ3243/Lectures/Week 04/notes.md', '# Week 4\n');
    t.put('MERQ3243/Revise/week-03-reefs.md', '# Reefs\n\n## Cards\n\n### Q\nA\n');
    t.put('MERQ3243/Lectures/Week 03/slides.pdf', 'pdf');
    t.put('BIOL1010/Lectures/Week 01/notes.md', '# Cells\n\nText.\n');
    invalidateNotesIndex();
    const seen = await unitFolderOverview('merq3243');
    expect(seen?.notes.map((n) => [n.path, n.group, n.week, n.empty]).sort()).toEqual([
      ['MERQ3243/Lectures/Week 03/notes.md', 'week', 3, false],
      ['MERQ3243/Lectures/Week 04/notes.md', 'week', 4, true],
      ['MERQ3243/Revise/week-03-reefs.md', 'revision', 3, false],
    ]);
    expect(seen?.files.map((f) => [f.path, f.week, f.stream])).toEqual([
      ['MERQ3243/Lectures/Week 03/slides.pdf', 3, 'lecture'],
    ]);
  });
});
