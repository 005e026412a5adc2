import { fireEvent, render, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import type { RawFile } from './filter';
import { ImportNotes } from './ImportNotes';

const raws = (n: number, folder: string): RawFile[] =>
  Array.from({ length: n }, (_, i) => {
    const path = `${folder}/note ${String(i + 1).padStart(2, '0')}.md`;
    return { path, file: new File(['x'], path.split('/').pop()!) };
  });

const folder = (label: string) =>
  document.querySelector<HTMLDetailsElement>(`details[data-folder="${label}"]`)!;

describe('folders in the import list', () => {
  it('opens folders on a short list', () => {
    render(<ImportNotes incoming={raws(3, 'Old notes')} />);
    expect(folder('Old notes').open).toBe(true);
  });

  it('closes folders on a longer list, naming the first files, and shows 60 rows until Show all', () => {
    render(<ImportNotes incoming={raws(61, 'Old notes')} />);
    const f = folder('Old notes');
    expect(f.open).toBe(false);
    expect(within(f).getByText('note 01.md, note 02.md, note 03.md and 58 more')).toBeTruthy();
    expect(f.querySelectorAll('li')).toHaveLength(60);
    fireEvent.click(within(f).getByRole('button', { name: 'Show all' }));
    expect(f.querySelectorAll('li')).toHaveLength(61);
  });
});
