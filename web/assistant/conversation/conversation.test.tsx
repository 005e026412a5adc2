import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { MemoryRouter, useLocation, useNavigate } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import type { AreaDescriptor } from '../../shell/features';
import { AssistantOpenProvider, useAssistantOpen } from '../../shell/layout/assistantOpen';
import { createRegistry, RegistryContext } from '../../shell/registry';
import { ZazProvider } from '../../study/data/ZazProvider';
import { uninstallFakeBridges } from '../../testing';
import { setIncognito } from '../chats/incognito';
import { AssistantProvider, useAssistant } from '../controller';
import { reloadAiPolicy, setAiForUnit, setNoAiMode, useAiPolicy, isNoAiMode } from '../policy';
import type { AssistantApi } from '../controller';
import { AssistantComposer, composerNotice, composerPlaceholder } from './AssistantComposer';
import { AssistantSheet } from './AssistantSheet';
import { ConversationView } from './ConversationView';
import { answerToOf } from './source';

afterEach(() => {
  uninstallFakeBridges();
  setIncognito(false);
  localStorage.clear();
  reloadAiPolicy();
});

const policyArea: AreaDescriptor = { id: 'policy', slots: { isNoAiMode, useAiPolicy } };

let api: AssistantApi | null = null;
function Grab() {
  api = useAssistant();
  return null;
}
let where = '';
function Where() {
  where = useLocation().pathname;
  return null;
}

function Tree({
  children,
  at = '/today',
  areas = [],
}: {
  children: ReactNode;
  at?: string;
  areas?: AreaDescriptor[];
}) {
  const [registry] = useState(() => createRegistry([policyArea, ...areas]));
  return (
    <RegistryContext.Provider value={registry}>
      <ZazProvider>
        <AssistantProvider>
          <MemoryRouter initialEntries={[at]}>
            <AssistantOpenProvider>
              <Grab />
              <Where />
              {children}
            </AssistantOpenProvider>
          </MemoryRouter>
        </AssistantProvider>
      </ZazProvider>
    </RegistryContext.Provider>
  );
}

describe('the composer', () => {
  test('placeholders and notices by scope', () => {
    expect(composerPlaceholder({ kind: 'none' })).toBe('Ask about your units, files and notes');
    expect(composerPlaceholder({ kind: 'unit', unit: 'QXWV1001' })).toBe('Ask about QXWV1001');
    expect(
      composerPlaceholder({ kind: 'project', unit: '', dir: 'Vessa/T', vessa: 'p', label: 'Thesis' }),
    ).toBe('Ask Vessa about Thesis');
    expect(
      composerNotice({
        scope: { kind: 'project', unit: '', dir: 'Vessa/T', vessa: 'p' },
        blocked: 'AI is turned off for this unit.',
        attachError: 'x',
        pdfPages: 500,
      })?.text,
    ).toBe('AI is turned off for this unit. Leave the project above to ask about something else.');
    expect(
      composerNotice({ scope: { kind: 'none' }, blocked: null, attachError: null, pdfPages: 101 }),
    ).toEqual({
      id: 'composer-pages',
      text: '101 PDF pages go with every question in this chat, which costs more and answers slower.',
      tone: 'quiet',
    });
    expect(
      composerNotice({ scope: { kind: 'none' }, blocked: null, attachError: null, pdfPages: 100 }),
    ).toBeNull();
  });

  test('with AI off for the unit the box is disabled and says how to ask about something else', async () => {
    setAiForUnit('QXWV1001', false);
    render(
      <Tree>
        <AssistantComposer />
      </Tree>,
    );
    act(() => api!.setScope({ kind: 'unit', unit: 'QXWV1001' }));
    expect(await screen.findByRole('textbox')).toBeDisabled();
    expect(screen.getByText(/AI is turned off for this unit\./)).toHaveTextContent(
      /Remove QXWV1001 above to ask about something else\.$/,
    );
  });

  test('a long paste becomes a Pasted text chip instead of text', async () => {
    setIncognito(true);
    render(
      <Tree>
        <AssistantComposer />
      </Tree>,
    );
    const box = screen.getByRole('textbox');
    fireEvent.paste(box, { clipboardData: { files: [], getData: () => 'word '.repeat(500) } });
    expect(await screen.findByText(/^Pasted text/)).toBeInTheDocument();
    expect((box as HTMLTextAreaElement).value).toBe('');
    expect(api!.pendingAttachments).toHaveLength(1);
  });
});

function Opener({ request }: { request?: Record<string, unknown> }) {
  const o = useAssistantOpen();
  const anchor = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button
        ref={anchor}
        type="button"
        onClick={() => (request ? o.openAssistant(request) : o.setOpen(true))}
      >
        open
      </button>
      <AssistantSheet open={o.open} onClose={o.close} progress={o.open ? 1 : 0} anchor={anchor} />
    </>
  );
}

function Go({ to }: { to: string }) {
  const navigate = useNavigate();
  useEffect(() => void navigate(to), [navigate, to]);
  return null;
}

describe('the side panel', () => {
  test('opens with the queued request in the box, Escape closes it and focus goes back', async () => {
    render(
      <Tree>
        <Opener request={{ where: 'panel', draft: 'Explain osmosis' }} />
      </Tree>,
    );
    const opener = screen.getByRole('button', { name: 'open' });
    const panel = document.getElementById('agent-panel')!;
    expect(panel).toHaveAttribute('aria-hidden', 'true');
    expect(panel).toHaveAttribute('inert');
    opener.focus();
    fireEvent.click(opener);
    await waitFor(() => expect(api!.draft).toBe('Explain osmosis'));
    expect(panel).not.toHaveAttribute('aria-hidden');
    // Without an AI key the panel shows its setup note; focus sits on its own buttons.
    screen.getByRole('button', { name: 'Close Vessa' }).focus();
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(panel).toHaveAttribute('aria-hidden', 'true'));
    expect(document.activeElement).toBe(opener);
  });

  test('Escape with a dialog open inside the panel closes the dialog, not the panel', async () => {
    function WithDialog() {
      const [open, setOpen] = useState(true);
      return (
        <Dialog.Root open={open} onOpenChange={setOpen}>
          <Dialog.Portal container={document.getElementById('agent-panel')}>
            <Dialog.Content aria-describedby={undefined}>
              <Dialog.Title>Mark my work</Dialog.Title>
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
      );
    }
    render(
      <Tree>
        <Opener />
      </Tree>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const panel = document.getElementById('agent-panel')!;
    await waitFor(() => expect(panel).not.toHaveAttribute('aria-hidden'));
    const extra = render(<WithDialog />);
    const dialog = await screen.findByRole('dialog');
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(panel).not.toHaveAttribute('aria-hidden');
    extra.unmount();
  });

  test('in No-AI mode the panel renders nothing and an open request is ignored', async () => {
    setNoAiMode(true);
    render(
      <Tree>
        <Opener request={{ where: 'panel', draft: 'Hi' }} />
      </Tree>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    expect(document.getElementById('agent-panel')).toBeNull();
    expect(api!.draft).toBe('');
  });

  test('moving to the Vessa page closes the panel', async () => {
    const { rerender } = render(
      <Tree at="/calendar">
        <Opener />
      </Tree>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const panel = document.getElementById('agent-panel')!;
    await waitFor(() => expect(panel).not.toHaveAttribute('aria-hidden'));
    rerender(
      <Tree at="/calendar">
        <Opener />
        <Go to="/vessa" />
      </Tree>,
    );
    await waitFor(() => expect(where).toBe('/vessa'));
    await waitFor(() =>
      expect(document.getElementById('agent-panel')).toHaveAttribute('aria-hidden', 'true'),
    );
  });

  test('the chat follows the page: a unit week, kept on the Vessa page, ignored inside a Vessa project', async () => {
    const { rerender } = render(
      <Tree at="/units/qxwv1001/weeks/3">
        <Opener />
      </Tree>,
    );
    await waitFor(() =>
      expect(api!.scope).toEqual({ kind: 'unit', unit: 'QXWV1001', week: 3, label: 'Week 3' }),
    );
    rerender(
      <Tree at="/units/qxwv1001/weeks/3">
        <Opener />
        <Go to="/vessa" />
      </Tree>,
    );
    await waitFor(() => expect(where).toBe('/vessa'));
    expect(api!.scope).toMatchObject({ unit: 'QXWV1001', week: 3 });
    act(() =>
      api!.setScope({ kind: 'project', unit: '', dir: 'Vessa/Thesis', vessa: 'p1', label: 'Thesis' }),
    );
    rerender(
      <Tree at="/units/qxwv1001/weeks/3">
        <Opener />
        <Go to="/units/QXWV1001/files" />
      </Tree>,
    );
    await waitFor(() => expect(where).toBe('/units/QXWV1001/files'));
    expect(api!.scope).toMatchObject({ kind: 'project', dir: 'Vessa/Thesis' });
  });
});

describe('the conversation view', () => {
  test.each(['page', 'panel'] as const)(
    'without a key an empty chat asks for setup, and a chat with messages stays readable (%s)',
    async (variant) => {
      render(
        <Tree at="/vessa">
          <ConversationView variant={variant} open />
        </Tree>,
      );
      expect(screen.getByText('Vessa is not set up yet')).toBeInTheDocument();
      expect(screen.queryByRole('textbox')).toBeNull();
      await act(async () => void (await api!.ask('What is osmosis?')));
      expect(await screen.findByText('What is osmosis?')).toBeInTheDocument();
      // The answer's own note says what is missing, under the question it belongs to.
      expect(screen.getByRole('note')).toHaveTextContent(/Add your own AI key in Settings/);
      expect(screen.getByRole('textbox')).toBeInTheDocument();
    },
  );
});

describe('the spoken conversation follows the chat', () => {
  const q = (text: string) => ({ role: 'user' as const, text, mode: 'quick' as const });
  const a = (text: string, streaming = false) => ({
    role: 'ai' as const,
    text,
    thinking: '',
    trace: [],
    mode: 'quick' as const,
    streaming,
  });
  test.each([
    ['no such turn', [q('Other')], null],
    ['waiting', [q('What is osmosis')], { text: '', done: false }],
    ['streaming', [q('What is  osmosis'), a('Water', true)], { text: 'Water', done: false }],
    ['done', [q('What is osmosis'), a('Water moves.')], { text: 'Water moves.', done: true }],
    [
      'failed',
      [q('What is osmosis'), { role: 'error' as const, text: 'No key' }],
      { text: '', done: true, failed: 'No key' },
    ],
    [
      'cut off',
      [q('What is osmosis'), a('Water'), { role: 'error' as const, text: 'Cut' }],
      { text: 'Water', done: true, cutOff: 'Cut' },
    ],
    [
      'the latest turn with that text',
      [q('What is osmosis'), a('Old'), q('What is osmosis'), a('New', true)],
      { text: 'New', done: false },
    ],
  ])('%s', (_, chat, expected) => {
    expect(answerToOf(chat, 'What is osmosis', false)).toEqual(expected);
  });
});
