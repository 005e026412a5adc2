import type { ReactNode } from 'react';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import type { AssistantMemory, AssistantSlots } from '../shell/contracts/assistant';
import { lending, renderWithFeatures } from '../testing/features';
import { ApplyIncognitoDefault, MemorySettings } from './MemorySettings';
import { incognitoDefaultKey, resetLoadClaim } from './memory';
import { SettingsToastProvider } from '../ui/settingsToast';

class MemoryError extends Error {}

// What the assistant lends in a test; the registry is built from it when the test renders.
let assistant: AssistantSlots = {};

const render = (ui: ReactNode) => renderWithFeatures([lending(assistant)], ui);

function fakeAssistant(over: Partial<AssistantMemory> = {}) {
  const state: AssistantMemory = {
    memories: [
      { id: 'm1', topic: 'Essay', units: [], established: [], openThreads: [] },
      { id: 'm2', topic: 'Exam', units: [], established: [], openThreads: [] },
    ],
    history: [{ id: 'c1' }],
    incognito: false,
    setIncognito: vi.fn((on: boolean) => {
      state.incognito = on;
    }),
    refreshMemories: vi.fn(async () => {}),
    refreshHistory: vi.fn(async () => {}),
    ...over,
  };
  Object.assign(assistant, {
    useAssistant: () => state,
    setIncognito: state.setIncognito,
    readChat: async () => ({ title: 'Chat', units: [], turns: [] }),
    deleteMemory: vi.fn(async () => {}),
    deleteChat: vi.fn(async () => {}),
    isMemoryError: (e: unknown) => e instanceof MemoryError,
  });
  return state;
}

const show = () =>
  render(
    <MemoryRouter>
      <SettingsToastProvider>
        <MemorySettings />
      </SettingsToastProvider>
    </MemoryRouter>,
  );

const exportButtons = () => screen.getAllByRole('button', { name: 'Export' });

let clipboard: { writeText: ReturnType<typeof vi.fn> };
beforeEach(() => {
  clipboard = { writeText: vi.fn(async () => {}) };
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
});
afterEach(() => {
  assistant = {};
});

describe('exporting', () => {
  it('saves the memories under the local date and says so', async () => {
    fakeAssistant();
    const bridge = installFakeBridge({
      'plugin:dialog|save': () => '/home/s/out.md',
      'plugin:fs|write_text_file': () => null,
    });
    show();
    fireEvent.click(exportButtons()[0]!);
    const name = `Lumora memories ${new Date().toLocaleDateString('en-CA')}.md`;
    expect(await screen.findByText(`Saved ${name}`)).toBeInTheDocument();
    expect(bridge.callsTo('plugin:fs|write_text_file')[0]).toMatchObject({ path: '/home/s/out.md' });
  });

  it('shows nothing when the dialog is cancelled', async () => {
    fakeAssistant();
    const bridge = installFakeBridge({ 'plugin:dialog|save': () => null });
    show();
    fireEvent.click(exportButtons()[1]!);
    await waitFor(() => expect(bridge.callsTo('plugin:dialog|save')).toHaveLength(1));
    await waitFor(() => expect(exportButtons()[1]).toHaveTextContent('Export'));
    expect(screen.queryByText(/Saved|couldn't/)).toBeNull();
    expect(clipboard.writeText).not.toHaveBeenCalled();
  });

  it.each([
    [true, "Lumora couldn't save a file there, so it copied everything instead. Paste it into a note."],
    [false, "Lumora couldn't save or copy that. Try again in a moment."],
  ])('a failed save falls back on the clipboard (copy works: %s)', async (copies, note) => {
    fakeAssistant();
    if (!copies) clipboard.writeText.mockRejectedValue(new Error('denied'));
    installFakeBridge({
      'plugin:dialog|save': () => '/root/x.md',
      'plugin:fs|write_text_file': () => {
        throw new Error('forbidden path');
      },
    });
    show();
    fireEvent.click(exportButtons()[0]!);
    expect(await screen.findByText(note)).toBeInTheDocument();
    expect(clipboard.writeText.mock.calls[0]?.[0]).toMatch(/^# Lumora memories, exported /);
  });

  it('cannot export or clear what is empty', () => {
    fakeAssistant({ memories: [], history: [] });
    show();
    for (const b of [...exportButtons(), ...screen.getAllByRole('button', { name: 'Clear' })])
      expect(b).toBeDisabled();
    expect(screen.getByText(/^None yet\. One short note per conversation/)).toBeInTheDocument();
  });
});

describe('clearing', () => {
  it('asks, deletes each memory in order, reloads and counts what there was', async () => {
    const state = fakeAssistant();
    show();
    fireEvent.click(screen.getAllByRole('button', { name: 'Clear' })[0]!);
    expect(screen.getByText('Clear 2 memories?')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Clear memories' }));
    expect(await screen.findByText('Cleared 2 memories')).toBeInTheDocument();
    expect(vi.mocked(assistant.deleteMemory!).mock.calls).toEqual([['m1'], ['m2']]);
    expect(state.refreshMemories).toHaveBeenCalled();
  });

  it('stops at a deletion refused for incognito and says how to go on', async () => {
    const state = fakeAssistant();
    vi.mocked(assistant.deleteChat!).mockRejectedValue(
      new MemoryError('Incognito is on, so nothing is saved to your notes'),
    );
    show();
    fireEvent.click(screen.getAllByRole('button', { name: 'Clear' })[1]!);
    fireEvent.click(screen.getByRole('button', { name: 'Clear chats' }));
    expect(
      await screen.findByText(
        'Incognito is on, so nothing is saved to your notes. Turn incognito off, then clear again.',
      ),
    ).toBeInTheDocument();
    expect(state.refreshMemories).toHaveBeenCalled();
    expect(state.refreshHistory).toHaveBeenCalled();
  });

  it('says some may be left when a file will not go', async () => {
    fakeAssistant();
    vi.mocked(assistant.deleteMemory!).mockResolvedValueOnce().mockRejectedValueOnce(new Error('EACCES'));
    show();
    fireEvent.click(screen.getAllByRole('button', { name: 'Clear' })[0]!);
    fireEvent.click(screen.getByRole('button', { name: 'Clear memories' }));
    expect(
      await screen.findByText("Lumora couldn't delete everything. Some may be left; try again."),
    ).toBeInTheDocument();
  });

  it('is paused while incognito is on', () => {
    fakeAssistant({ incognito: true });
    show();
    for (const b of screen.getAllByRole('button', { name: 'Clear' })) expect(b).toBeDisabled();
    expect(screen.getByText('Incognito is on right now')).toBeInTheDocument();
  });
});

describe('starting in incognito', () => {
  it('turns incognito on now, and its undo turns it off again', async () => {
    const state = fakeAssistant();
    show();
    fireEvent.click(screen.getByRole('button', { name: 'On' }));
    expect(localStorage.getItem(incognitoDefaultKey)).toBe('on');
    expect(state.setIncognito).toHaveBeenLastCalledWith(true);
    expect(
      await screen.findByText('Lumora will start in incognito. Incognito is on now.'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(localStorage.getItem(incognitoDefaultKey)).toBeNull();
    expect(state.setIncognito).toHaveBeenLastCalledWith(false);
  });

  it('applies once per page load', () => {
    const state = fakeAssistant();
    localStorage.setItem(incognitoDefaultKey, 'on');
    resetLoadClaim();
    const first = render(<ApplyIncognitoDefault />);
    expect(state.setIncognito).toHaveBeenCalledWith(true);
    first.unmount();
    act(() => state.setIncognito(false));
    vi.mocked(state.setIncognito).mockClear();
    render(<ApplyIncognitoDefault />);
    expect(state.setIncognito).not.toHaveBeenCalled();
  });
});
