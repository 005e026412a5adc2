import { describe, expect, it } from 'vitest';

import { filterBatch, type RawFile } from './filter';
import { closedFolderText, importFolders, shownRows } from './folders';
import { placeEntry } from './place';

const raw = (path: string): RawFile => ({ path, file: new File(['x'], path.split('/').pop()!) });
const known = { units: ['COMP1000', 'MATH2001'] };

function rowsOf(paths: string[]) {
  return filterBatch(paths.map(raw)).entries.map((entry) => ({ entry, place: placeEntry(entry, known) }));
}

describe('folders inside an import group', () => {
  it('labels rows by where they go, below the unit, or where they came from when they need a unit', () => {
    const folders = importFolders(
      rowsOf([
        'COMP1000/Week 3/slides.pdf',
        'COMP1000/Week 3/more.pdf',
        'COMP1000/Old/essay.md',
        'ABCD1234/intro.md',
        'Misc/stuff/loose.md',
        'loose.md',
      ]),
    );
    expect(folders.map((f) => [f.label, f.rows.map((r) => r.entry.name)])).toEqual([
      ['Files you chose', ['loose.md']],
      ['Lectures / Week 03', ['slides.pdf', 'more.pdf']],
      ['Looks like ABCD1234', ['intro.md']],
      ['Misc / stuff', ['loose.md']],
      ['Notes / Imported / Old', ['essay.md']],
    ]);
    expect(folders.find((f) => f.label === 'Looks like ABCD1234')?.suggest).toBe('ABCD1234');
  });

  it('sorts labels in natural order', () => {
    const labels = importFolders(rowsOf(['COMP1000/Week 10/a.pdf', 'COMP1000/Week 2/b.pdf'])).map(
      (f) => f.label,
    );
    expect(labels).toEqual(['Lectures / Week 02', 'Lectures / Week 10']);
  });

  it.each([
    [['a'], 'a'],
    [['a', 'b', 'c'], 'a, b, c'],
    [['a', 'b', 'c', 'd', 'e'], 'a, b, c and 2 more'],
  ])('a closed folder of %j reads %j', (names, text) => {
    expect(closedFolderText(names)).toBe(text);
  });

  it('shows 60 rows until Show all', () => {
    const rows = Array.from({ length: 61 }, (_, i) => i);
    expect(shownRows(rows, false)).toHaveLength(60);
    expect(shownRows(rows, true)).toHaveLength(61);
  });
});
