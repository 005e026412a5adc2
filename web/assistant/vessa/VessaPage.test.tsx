/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { ZazProvider } from '../../study/data/ZazProvider';
import { uninstallFakeBridges } from '../../testing';
import { writeChat } from '../chats/chats';
import { setIncognito } from '../chats/incognito';
import { AssistantProvider, useAssistant } from '../controller';
import { reloadAiPolicy, setNoAiMode } from '../policy';
import { VessaPage } from './VessaPage';

let t: TestVault;
const realWidth = window.innerWidth;
const pageWidth = (w: number) =>
  Object.defineProperty(window, 'innerWidth', { value: w, configurable: true });

beforeEach(() => {
  pageWidth(1600);
  t = openTestVault();
  t.put(
    'Vessa/projects.json',
    JSON.stringify({
      v: 1,
      projects: [
        {
          id: 'p-essay-0001',
          name: 'Essay plan',
          description: 'The week 9 essay',
          instructions: 'Cite the page.',
          folder: 'Vessa/Projects/Essay plan',
          source: 'new',
          unit: 'COMP1000',
          created: '2026-03-01T00:00:00.000Z',
          updated: '2026-03-01T00:00:00.000Z',
        },
      ],
    }),
  );
  t.put('Vessa/Projects/Essay plan/Knowledge/Outline.md', '# Outline\n');
});
afterEach(() => {
  setIncognito(false);
  setNoAiMode(false);
  reloadAiPolicy();
  pageWidth(realWidth);
  t.cleanup();
  uninstallFakeBridges();
});

const chat = (id: string, title: string, updated: string, project: string | null) =>
  writeChat({
    id,
    title,
    units: ['COMP1000'],
    created: updated,
    updated,
    turns: [
      { role: 'user', text: `Tell me about ${title.toLowerCase()}` },
      { role: 'assistant', text: 'Here it is.' },
    ],
    project,
    projectFolder: null,
    pinned: false,
    named: false,
  });

function Where() {
  const l = useLocation();
  return <p data-testid="where">{l.pathname + l.search}</p>;
}

const renderPage = (at = '/vessa', conversation: ReactNode = <p>The conversation</p>) =>
  render(
    <MemoryRouter initialEntries={[at]}>
      <ZazProvider>
        <AssistantProvider>
          <Routes>
            <Route path="/vessa" element={<VessaPage conversation={conversation} />} />
            <Route path="*" element={<p>Elsewhere</p>} />
          </Routes>
          <Where />
        </AssistantProvider>
      </ZazProvider>
    </MemoryRouter>,
  );

const titleRowButton = (name: string) =>
  within(document.querySelector('[data-title-row]') as HTMLElement).getByRole('button', { name });
const where = () => screen.getByTestId('where').textContent;
const groupOf = (id: string) =>
  (document.querySelector(`li[data-chat="${id}"]`)?.closest('[data-group]') as HTMLElement)?.dataset.group;

describe('the Vessa page', () => {
  it('groups the chats, a removed project’s chat under "Not in a project", and searches them by key', async () => {
    await chat('2026-03-10-stacks', 'Stacks and queues', '2026-03-10T03:00:00.000Z', 'p-essay-0001');
    await chat('2026-03-09-sorting', 'Sorting', '2026-03-09T03:00:00.000Z', 'p-gone-0002');
    renderPage();
    await waitFor(() => expect(groupOf('2026-03-09-sorting')).toBe('loose'));
    expect(groupOf('2026-03-10-stacks')).toBe('p-essay-0001');
    const loose = document.querySelector('[data-group="loose"]') as HTMLElement;
    expect(within(loose).getByText('Not in a project')).toBeTruthy();

    const field = screen.getByLabelText('Search chats') as HTMLInputElement;
    act(() => {
      fireEvent.keyDown(window, { key: 'f', ctrlKey: true });
    });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: 's' } });
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.change(field, { target: { value: 'so' } });
    expect(screen.getByRole('status', { name: '' }).textContent).toBe('1 match');
    fireEvent.change(field, { target: { value: 'comp1000' } });
    const options = () => screen.getAllByRole('option').map((o) => (o as HTMLElement).dataset.result);
    // The unit is both chats' and the project's.
    expect(options()).toEqual(['chat:2026-03-10-stacks', 'chat:2026-03-09-sorting', 'project:p-essay-0001']);
    expect(screen.getByText('3 matches')).toBeTruthy();
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(screen.getByRole('option', { selected: true }).dataset.result).toBe('project:p-essay-0001');
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    expect(screen.getByRole('option', { selected: true }).dataset.result).toBe('chat:2026-03-10-stacks');
    fireEvent.change(field, { target: { value: 'nothing like it' } });
    expect(screen.getByText('No chat or project matches that search.')).toBeTruthy();
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(field.value).toBe('');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(document.activeElement).not.toBe(field);
  });

  it('enters the address’s project with its overview, at 460 px from a stored 200, and closes it', async () => {
    localStorage.setItem('lumora-vessa-panel-width', '200');
    await chat('2026-03-10-stacks', 'Stacks and queues', '2026-03-10T03:00:00.000Z', 'p-essay-0001');
    renderPage('/vessa?project=p-essay-0001');
    const panel = await screen.findByRole('complementary', { name: 'Side panel' });
    expect(panel.style.width).toBe('460px');
    expect(where()).toBe('/vessa');
    expect(await within(panel).findByText('Outline.md')).toBeTruthy();
    expect(within(panel).getByText('Cite the page.')).toBeTruthy();
    expect(within(panel).getByText('Nothing yet', { selector: '[data-seen]' })).toBeTruthy();
    // The empty project chat lists the project's chats under its heading.
    const chats = screen.getByRole('region', { name: 'Chats in this project' });
    expect(within(chats).getByText('Stacks and queues')).toBeTruthy();

    // Dropped files are checked before anything is written.
    const big = new File(['%PDF-'], 'Reading.pdf', { type: 'application/pdf' });
    Object.defineProperty(big, 'size', { value: 40 * 1024 * 1024 });
    const files = within(panel).getByRole('region', { name: 'Files' });
    fireEvent.drop(files, {
      dataTransfer: { files: [big, new File(['x'], 'Slides.zip')], types: ['Files'] },
    });
    expect(await within(panel).findByText('Reading.pdf is larger than 30 MB.')).toBeTruthy();
    expect(within(panel).getByText(/^Slides.zip is not a kind of file Vessa can read/)).toBeTruthy();
    expect(readdirSync(join(t.vault, 'Vessa/Projects/Essay plan/Knowledge'))).toEqual(['Outline.md']);

    fireEvent.click(within(panel).getByRole('button', { name: 'Close the panel' }));
    expect(screen.queryByRole('complementary', { name: 'Side panel' })).toBeNull();
    fireEvent.click(titleRowButton('Files'));
    expect(screen.getByRole('complementary', { name: 'Side panel' })).toBeTruthy();
  });

  it('on a narrow page the project does not open the panel, and opening it closes the rail', async () => {
    pageWidth(1000);
    renderPage('/vessa?project=p-essay-0001');
    await screen.findByRole('region', { name: 'Chats in this project' });
    expect(screen.queryByRole('complementary', { name: 'Side panel' })).toBeNull();
    expect(document.querySelector('[data-rail="open"]')).toBeTruthy();
    fireEvent.click(titleRowButton('Files'));
    expect(screen.getByRole('complementary', { name: 'Side panel' })).toBeTruthy();
    expect(document.querySelector('[data-rail="closed"]')).toBeTruthy();
    expect(localStorage.getItem('lumora-vessa-rail')).toBe('closed');
  });

  it('makes a project from the form, with the name checked once saving was tried', async () => {
    renderPage();
    await screen.findByText('Essay plan');
    fireEvent.click(screen.getAllByRole('button', { name: 'New project' })[0]);
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Make project' }));
    expect(within(dialog).getByText('Give the project a name.')).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText('MERQ3705 Part 2 report'), {
      target: { value: 'essay PLAN' },
    });
    expect(within(dialog).getByText('You already have a project with that name.')).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText('MERQ3705 Part 2 report'), {
      target: { value: 'Lab report' },
    });
    expect(within(dialog).getByText(/Made at Vessa\/Projects\/Lab report/)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Make project' }));
    expect(await screen.findByText('Made Lab report')).toBeTruthy();
    const saved = JSON.parse(readFileSync(join(t.vault, 'Vessa/projects.json'), 'utf8'));
    expect(saved.projects.map((p: { name: string }) => p.name)).toEqual(['Essay plan', 'Lab report']);
    await waitFor(() =>
      expect(document.querySelector('[data-project-header]')?.textContent).toContain('Lab report'),
    );
  });

  it('reopens the address’s chat and leaves the address', async () => {
    await chat('2026-03-09-sorting', 'Sorting', '2026-03-09T03:00:00.000Z', null);
    renderPage('/vessa?chat=2026-03-09-sorting');
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Sorting'));
    expect(where()).toBe('/vessa');
  });

  it('opens an artifact when asked, counts artifacts while closed, and gives focus back on closing', async () => {
    await chat('2026-03-09-sorting', 'Sorting', '2026-03-09T03:00:00.000Z', null);
    t.put(
      'Vessa/Artifacts/2026-03-09-sorting.json',
      JSON.stringify({
        artifacts: [
          {
            id: 'a1',
            kind: 'table',
            title: 'Sort costs',
            versions: [{ n: 1, content: '| a | b |\n| - | - |', turn: 1 }],
          },
        ],
      }),
    );
    let open: (id: string) => void = () => undefined;
    function Opener() {
      open = useAssistant().openArtifactPanel;
      return null;
    }
    renderPage('/vessa?chat=2026-03-09-sorting', <Opener />);
    const count = await waitFor(() => titleRowButton('1 artifact'));
    act(() => count.focus());
    fireEvent.click(count);
    const panel = screen.getByRole('complementary', { name: 'Side panel' });
    expect(within(panel).getByText('Sort costs')).toBeTruthy();
    expect(screen.queryByRole('button', { name: '1 artifact' })).toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('complementary', { name: 'Side panel' })).toBeNull();
    expect(document.activeElement).toBe(titleRowButton('1 artifact'));
    // The controller's request opens it again, also for the artifact shown before.
    act(() => open('a1'));
    expect(await screen.findByRole('complementary', { name: 'Side panel' })).toBeTruthy();
  });

  it('in No-AI mode goes to Today', async () => {
    setNoAiMode(true);
    renderPage();
    await waitFor(() => expect(where()).toBe('/today'));
  });
});
