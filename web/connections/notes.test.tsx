import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { clearCanvasCache } from '../platform/canvasSync';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas } from '../platform/testing/fakeCanvas';
import { ZazProvider } from '../study/data/ZazProvider';
import { lending, renderWithFeatures } from '../testing/features';
import { folderLabel, NotesFolderConnection, writeTestLine } from './notes';

const notes = vi.hoisted(() => ({
  chooseNotesFolder: vi.fn<(place?: string) => Promise<string | null>>(),
  ensureVaultLayout: vi.fn<() => Promise<{ root: string; created: string[] }>>(),
  notesSummary: vi.fn<() => Promise<{ name: string; notes: number; warning?: string } | null>>(),
}));

vi.mock('../notes', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../notes')>()),
  ...notes,
}));

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  notes.chooseNotesFolder.mockReset();
  notes.ensureVaultLayout.mockReset();
  notes.notesSummary.mockReset().mockResolvedValue({ name: 'Lumora', notes: 3 });
});

function mount(folder: boolean) {
  const fake = installFakeCanvas({
    token: false,
    settings: folder ? { vaultPath: '/Users/ada/Documents/Lumora' } : {},
  });
  renderWithFeatures(
    [lending({ notesSummary: async () => (folder ? { name: 'Lumora', notes: 3 } : null) })],
    <ZazProvider>
      <NotesFolderConnection />
    </ZazProvider>,
  );
  return fake;
}

const row = () => document.getElementById('connection-notes') as HTMLElement;

test.each([
  ['/Users/ada/Documents/Lumora', [], 2, 'Lumora in Documents. 2 notes.'],
  [
    '/Lumora',
    ['/Lumora', '/Lumora/_lumora', '/Lumora/Lumora Inbox.md'],
    0,
    'Lumora. 0 notes, 2 folders created.',
  ],
  ['/Users/ada/Notes/', ['/Users/ada/Notes/Chats'], 1, 'Notes in ada. 1 note, 1 folder created.'],
])('the line after choosing %s', (root, created, count, line) => {
  expect(writeTestLine(root, created, count)).toBe(line);
  expect(folderLabel('')).toBe('Lumora');
});

describe('choosing a folder', () => {
  test('cancelling the dialog with a folder already set changes nothing and shows no problem', async () => {
    const fake = mount(true);
    await waitFor(() => expect(row()).toHaveAttribute('data-status', 'connected'));
    await userEvent.click(within(row()).getByRole('button', { name: 'Change' }));
    notes.chooseNotesFolder.mockResolvedValue(null);
    await userEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    await waitFor(() => expect(notes.chooseNotesFolder).toHaveBeenCalledWith('local'));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(row()).toHaveAttribute('data-status', 'connected');
    expect(notes.ensureVaultLayout).not.toHaveBeenCalled();
    expect(fake.settings.get('vaultPath')).toBe('/Users/ada/Documents/Lumora');
  });

  test.each([
    ['no folder was chosen', null, null, 'No folder chosen.'],
    ['the folder cannot be written', '/Volumes/ro', new Error('EROFS'), "Lumora can't write there."],
  ])('without a folder, when %s, the problem says so', async (_, picked, failure, title) => {
    mount(false);
    notes.chooseNotesFolder.mockResolvedValue(picked);
    if (failure) notes.ensureVaultLayout.mockRejectedValue(failure);
    await userEvent.click(await within(row()).findByRole('button', { name: 'Choose folder' }));
    await userEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    expect(await within(row()).findByText(title)).toBeInTheDocument();
    expect(notes.chooseNotesFolder).toHaveBeenCalledWith('onedrive');
  });

  test('a chosen folder that can be written shows what Lumora made there', async () => {
    mount(false);
    notes.chooseNotesFolder.mockResolvedValue(
      '/Users/ada/Library/Mobile Documents/com~apple~CloudDocs/Lumora',
    );
    notes.ensureVaultLayout.mockResolvedValue({
      root: '/Users/ada/Library/Mobile Documents/com~apple~CloudDocs/Lumora',
      created: ['/x/Chats', '/x/Memory', '/x/Lumora Inbox.md'],
    });
    notes.notesSummary.mockResolvedValue({ name: 'Lumora', notes: 1 });
    await userEvent.click(await within(row()).findByRole('button', { name: 'Choose folder' }));
    await userEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    expect(
      await within(row()).findByText('Lumora in com~apple~CloudDocs. 1 note, 2 folders created.'),
    ).toBeInTheDocument();
  });
});

describe('folders to index', () => {
  test.each([
    [
      'University, Outside',
      'Outside is not in your notes folder.',
      "Some of those folders aren't in your notes folder.",
    ],
    ['University', undefined, 'Reading University. 3 notes.'],
    ['', undefined, 'Reading every folder. 3 notes.'],
  ])('applying %j', async (list, warning, text) => {
    const fake = mount(true);
    await waitFor(() => expect(row()).toHaveAttribute('data-status', 'connected'));
    await userEvent.click(within(row()).getByRole('button', { name: 'More for Notes folder' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Folders to index' }));
    notes.notesSummary.mockResolvedValue({ name: 'Lumora', notes: 3, ...(warning ? { warning } : {}) });
    const field = screen.getByLabelText('Folders to index');
    await userEvent.clear(field);
    if (list) await userEvent.type(field, ` ${list} `);
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }));
    await waitFor(() => expect(row()).toHaveTextContent(text));
    if (warning) expect(row()).toHaveTextContent(warning);
    expect(fake.settings.get('vaultInclude')).toBe(list || undefined);
  });
});
