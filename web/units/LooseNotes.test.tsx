import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { looseNotesKey, looseNotesStore, newLooseNote } from '../assistant/quicknotes/looseNotes';
import { useLooseNotes } from '../assistant/quicknotes/useLooseNotes';
import { LooseNotesSection } from './LooseNotes';

function Host({ unit = 'MERQ3243' as string | null }) {
  const api = useLooseNotes(() => {});
  return <LooseNotesSection unit={unit} units={['MERQ3243', 'ZOOL1001']} api={api} />;
}

afterEach(() => {
  localStorage.clear();
  looseNotesStore.reset();
});

const quick = () => screen.getByRole('textbox', { name: 'Quick note' });
const type = (el: HTMLElement, value: string) => fireEvent.change(el, { target: { value } });
const stored = () => Object.values(looseNotesStore.get());

function seed(n: number) {
  const notes = Object.fromEntries(
    Array.from({ length: n }, (_, i) => {
      const note = {
        ...newLooseNote('MERQ3243', 1000 + i),
        title: `Note ${i}`,
        text: i === 3 ? 'about entropy' : '',
      };
      return [note.id, note];
    }),
  );
  localStorage.setItem(looseNotesKey, JSON.stringify(notes));
  looseNotesStore.reset();
}

describe('notes without a week', () => {
  test('Enter files the quick note, Shift+Enter does not, and the field empties', async () => {
    render(<Host />);
    expect(screen.getByText('No loose notes yet')).toBeTruthy();
    expect(quick().getAttribute('placeholder')).toBe('Something from MERQ3243. Enter files it.');
    expect((screen.getByRole('button', { name: 'Save note' }) as HTMLButtonElement).disabled).toBe(true);
    type(quick(), 'Tutor said\nbring the lab book');
    fireEvent.keyDown(quick(), { key: 'Enter', shiftKey: true });
    expect(stored()).toHaveLength(0);
    await act(async () => {
      fireEvent.keyDown(quick(), { key: 'Enter' });
    });
    await waitFor(() => expect(stored()).toHaveLength(1));
    expect(stored()[0]).toMatchObject({ unit: 'MERQ3243', title: 'Tutor said', text: 'bring the lab book' });
    expect((quick() as HTMLTextAreaElement).value).toBe('');
    expect(screen.getByRole('status').textContent).toBe('Tutor said: saved');
    expect(document.activeElement).toBe(quick());
  });

  test('a first line of 200 characters is cut at a word for the title and kept whole in the text', async () => {
    render(<Host />);
    const line = `${'word '.repeat(40)}`.trim();
    type(quick(), line);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Save note' }));
    });
    await waitFor(() => expect(stored()).toHaveLength(1));
    const note = stored()[0]!;
    expect(note.title.length).toBeLessThanOrEqual(120);
    expect(note.title.endsWith('word')).toBe(true);
    expect(note.text).toBe(line);
  });

  test('six notes show no search field; seven do, and a search with no match says so', () => {
    seed(6);
    const { unmount } = render(<Host />);
    expect(screen.queryByRole('searchbox', { name: 'Search notes' })).toBeNull();
    unmount();
    seed(7);
    render(<Host />);
    const search = screen.getByRole('searchbox', { name: 'Search notes' });
    type(search, 'ENTROPY');
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    type(search, 'nothing like it');
    expect(screen.getByText('Nothing matches')).toBeTruthy();
  });

  test('a row opens the editor, which saves a changed note on close; delete removes one', async () => {
    seed(2);
    render(<Host />);
    const row = screen.getAllByRole('listitem')[0]!;
    expect(row.textContent).toContain('Note 1');
    expect(row.textContent).toContain('Empty');
    fireEvent.click(within(row).getByText('Note 1'));
    expect(screen.getByRole('button', { name: 'Close' })).toBeTruthy();
    type(screen.getByRole('textbox', { name: 'Note title' }), 'Group plan');
    fireEvent.click(screen.getByRole('button', { name: 'ZOOL1001' }));
    expect(screen.getByText('Unsaved')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Save and close' }));
    });
    await waitFor(() => expect(stored().find((n) => n.title === 'Group plan')?.unit).toBe('ZOOL1001'));
    // Filed under another unit, it leaves this unit's list.
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Delete Note 0' }));
    });
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Note 0: deleted'));
    expect(stored()).toHaveLength(1);
  });

  test('a blank note cannot be saved', () => {
    render(<Host />);
    fireEvent.click(screen.getByRole('button', { name: 'Blank note' }));
    expect(screen.getByText('Give it a title or some text and it will be filed.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Save and close' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
