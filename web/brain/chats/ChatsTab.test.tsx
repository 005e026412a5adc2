/// <reference types="node" />
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { writeChat } from '../../assistant/chats/chats';
import { setIncognito } from '../../assistant/chats/incognito';
import { saveMemory } from '../../assistant/memory/notes';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { ChatsTab, savingLine } from './ChatsTab';
import { AssistantProvider, useAssistant } from '../../assistant/controller';
import { ZazProvider } from '../../study/data/ZazProvider';
import { useEffect } from 'react';
import { MemoryTab, pointLines } from './MemoryTab';

let t: TestVault;
afterEach(() => {
  setIncognito(false);
  t?.cleanup();
});

const save = (id: string, title: string, updated: string, answer: string) =>
  writeChat({
    id,
    title,
    units: ['COMP1000'],
    created: updated,
    updated,
    turns: [
      { role: 'user', text: `Tell me about ${title.toLowerCase()}` },
      { role: 'assistant', text: answer },
    ],
    project: null,
    projectFolder: null,
    pinned: false,
    named: false,
  });

function Where() {
  const l = useLocation();
  return <p data-testid="where">{l.pathname + l.search}</p>;
}

const renderAt = (ui: React.ReactNode) =>
  render(
    <MemoryRouter initialEntries={['/brain?tab=chats']}>
      <Routes>
        <Route path="*" element={ui} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );

const rows = () =>
  [...document.querySelectorAll('tr[data-chat]')].map((r) => (r as HTMLElement).dataset.chat);

describe('the Chats tab', () => {
  it('lists, searches the saved text, deletes after asking and resumes in Vessa', async () => {
    t = openTestVault();
    await save('2026-03-10-stacks', 'Stacks', '2026-03-10T03:00:00.000Z', 'Last in, first out.');
    await save('2026-03-09-sorting', 'Sorting', '2026-03-09T03:00:00.000Z', 'Quicksort uses a pivot.');
    renderAt(<ChatsTab hasVault />);
    await waitFor(() => expect(rows()).toEqual(['2026-03-10-stacks', '2026-03-09-sorting']));
    expect(screen.getByText('Pick up where you left off')).toBeTruthy();

    const search = screen.getByLabelText('Search your chats');
    fireEvent.change(search, { target: { value: 'pivot' } });
    // The quick match finds nothing until the full search has read the saved text.
    expect(rows()).toEqual([]);
    await waitFor(() => expect(rows()).toEqual(['2026-03-09-sorting']));
    expect(screen.getByText('1 of 2')).toBeTruthy();
    fireEvent.change(search, { target: { value: '' } });
    await waitFor(() => expect(rows()).toHaveLength(2));

    const row = (id: string) => document.querySelector(`tr[data-chat="${id}"]`) as HTMLElement;
    fireEvent.click(row('2026-03-10-stacks').querySelector('button:nth-child(2)')!);
    fireEvent.click(screen.getByRole('button', { name: 'Keep' }));
    expect(existsSync(join(t.vault, 'Chats/2026-03-10-stacks.md'))).toBe(true);
    fireEvent.click(row('2026-03-10-stacks').querySelector('button:nth-child(2)')!);
    const ask = screen.getByRole('group', { name: 'Delete Stacks?' });
    fireEvent.click(ask.querySelector('button')!);
    await waitFor(() => expect(rows()).toEqual(['2026-03-09-sorting']));
    expect(existsSync(join(t.vault, 'Chats/2026-03-10-stacks.md'))).toBe(false);

    fireEvent.click(row('2026-03-09-sorting'));
    await waitFor(() =>
      expect(screen.getByTestId('where').textContent).toBe('/vessa?chat=2026-03-09-sorting'),
    );
  });

  it('holds deleting back in incognito', async () => {
    t = openTestVault();
    await save('2026-03-10-stacks', 'Stacks', '2026-03-10T03:00:00.000Z', 'LIFO.');
    setIncognito(true);
    renderAt(<ChatsTab hasVault />);
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(
      screen.getByText('Deleting is also a change to your vault, so it waits until incognito is off.'),
    ).toBeTruthy();
    expect(screen.getByText('Incognito is on, so nothing from this chat reaches your notes.')).toBeTruthy();
    const del = [...document.querySelectorAll('tr[data-chat] button')].find(
      (b) => b.textContent === 'Delete',
    );
    expect((del as HTMLButtonElement).disabled).toBe(true);
  });

  it('offers Vessa when there are no chats', async () => {
    t = openTestVault();
    renderAt(<ChatsTab hasVault />);
    await screen.findByText(
      'Ask Vessa something and the conversation is filed in Chats in your notes folder.',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Open Vessa' }));
    expect(screen.getByTestId('where').textContent).toBe('/vessa');
  });
});

describe('the saving line', () => {
  it.each([
    [
      true,
      true,
      false,
      'Incognito is on. This conversation was not saved. Turn it off to keep the next one.',
    ],
    [true, false, false, 'Incognito is on, so nothing from this chat reaches your notes.'],
    [
      false,
      false,
      true,
      'Incognito was on during this conversation, so it stays unsaved. The next one is saved to Chats in your notes folder.',
    ],
    [
      false,
      false,
      false,
      'Chats are saved to Chats in your notes folder and can be distilled to one memory note.',
    ],
  ])('incognito %s, blocked %s, off the record %s: %s', (incognito, blocked, offRecord, line) => {
    expect(savingLine(incognito, blocked, offRecord)).toBe(line);
  });
});

describe('the Memory tab', () => {
  it('edits a memory one point per line and deletes it after asking', async () => {
    t = openTestVault();
    const m = await saveMemory({
      id: 'stacks',
      topic: 'Stacks',
      units: ['COMP1000'],
      conversationId: null,
      turns: 4,
      established: ['A stack is last in, first out.'],
      openThreads: [],
      created: '',
      updated: '',
    });
    renderAt(<MemoryTab hasVault />);
    await screen.findByText('A stack is last in, first out.');
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.change(screen.getByLabelText('What was established'), {
      target: { value: '- Push adds on top.\n\n* Pop takes from the top.\n' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('Pop takes from the top.');
    expect(screen.getByText('Push adds on top.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Delete this memory?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await screen.findByText('Distil a conversation above and it is filed in Memory in your notes folder.');
    expect(existsSync(join(t.vault, m.path))).toBe(false);
  });

  it('distils the open chat and saves it as one memory note, cited or not', async () => {
    t = openTestVault();
    await save('2026-03-10-stacks', 'Stacks', '2026-03-10T03:00:00.000Z', 'A stack is last in, first out.');
    function Resume() {
      const api = useAssistant();
      const { resume } = api;
      useEffect(() => void resume('2026-03-10-stacks'), [resume]);
      return null;
    }
    render(
      <MemoryRouter>
        <ZazProvider>
          <AssistantProvider>
            <Resume />
            <MemoryTab hasVault />
          </AssistantProvider>
        </ZazProvider>
      </MemoryRouter>,
    );
    expect(screen.getByText('Nothing to distil yet')).toBeTruthy();
    const draft = await waitFor(() => {
      const el = document.querySelector('[data-memory-draft]');
      if (!el) throw new Error('no draft yet');
      return el as HTMLElement;
    });
    expect(draft.textContent).toContain('2 turns in, 1 points out');
    expect(draft.textContent).toContain('A stack is last in, first out.');
    expect(screen.getByText('2 messages')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save memory' }));
    expect(await screen.findByText(/^Saved as \u201c/)).toBeTruthy();
    await waitFor(() => expect(document.querySelectorAll('li[data-memory]')).toHaveLength(1));

    setIncognito(true);
    await waitFor(() =>
      expect((screen.getByRole('button', { name: 'Save memory' }) as HTMLButtonElement).disabled).toBe(true),
    );
    expect(screen.getAllByText('Incognito is on, so nothing is saved to your notes').length).toBeGreaterThan(
      0,
    );
  });

  it.each([
    ['- one\n* two\n• three\n1. four', 7, ['one', 'two', 'three', 'four']],
    ['a\n\n\nb\n', 7, ['a', 'b']],
    ['a\nb\nc\nd', 3, ['a', 'b', 'c']],
  ])('reads %j as points', (text, max, points) => {
    expect(pointLines(text, max)).toEqual(points);
  });
});
