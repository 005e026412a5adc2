import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetStatusRequest } from '../assistant/aiKeys';
import { resetProvidersStatus, type ProvidersStatus } from '../assistant/providers';
import { reloadAiPolicy, setAiForUnit, setNoAiMode } from '../assistant/policy';
import { anthropicRound, scriptedStream } from '../assistant/agent/testing/scriptedRounds';
import { invalidateNotesIndex } from '../notes';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { installFakeBridge } from '../testing/fakeBridge';
import { resetCardStoreForTests } from './cardStore';
import { makerStatus, StudySetMaker } from './StudySetMaker';

const withKey: ProvidersStatus = {
  active: 'anthropic',
  selected: 'anthropic',
  providers: [{ id: 'anthropic', hasKey: true, model: null }],
};
const noKey: ProvidersStatus = { active: null, selected: 'anthropic', providers: [] };

let t: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  resetCardStoreForTests();
  resetProvidersStatus();
  resetStatusRequest();
  t = openTestVault();
  t.put('BIOL1010/Lectures/Week 02/notes.md', '# Membranes\n\nA lipid bilayer.\n');
  invalidateNotesIndex();
});
afterEach(() => {
  cleanup();
  t.cleanup();
});

const whole = async (line = '1 note, 5 words of your own') => {
  const button = screen.queryByRole('button', { name: 'Whole unit' });
  if (button) fireEvent.click(button);
  await screen.findByText(line);
};
const write = () => screen.getByRole('button', { name: 'Write cards from my notes' }) as HTMLButtonElement;

describe('the status line', () => {
  const base = { units: 1, notes: 2, words: 1200, unitOff: false, noAi: false, key: true };
  it.each([
    [{}, '2 notes, 1,200 words of your own'],
    [{ notes: 1, words: 3 }, '1 note, 3 words of your own'],
    [{ notes: 0, words: 0 }, 'No notes of your own in these weeks yet'],
    [{ units: 0 }, 'No units yet'],
    [{ unitOff: true }, '2 notes, 1,200 words of your own. AI is turned off for this unit.'],
    [
      { key: false },
      '2 notes, 1,200 words of your own. Connect Claude in Settings to write cards from them.',
    ],
    // Nothing to write cards from, so no word on the key.
    [{ key: false, notes: 0 }, 'No notes of your own in these weeks yet'],
    // In No-AI mode there is no button to explain.
    [{ noAi: true, unitOff: true, key: false }, '2 notes, 1,200 words of your own'],
  ])('%o reads %s', (change, line) => {
    expect(makerStatus({ ...base, ...change })).toBe(line);
  });
});

it('writes 12 cards from the week notes, adds only those kept and hands the saved set on', async () => {
  const s = scriptedStream([
    {
      events: anthropicRound(
        [
          {
            text: '## Summary\n\nMembranes.\n\n## Cards\n### What is a bilayer?\nTwo layers.\n### What is a lipid?\nA fat.',
          },
        ],
        'end_turn',
      ),
    },
  ]);
  s.bridge.handle('ai_providers_status', () => withKey);
  const onSaved = vi.fn();
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" onSaved={onSaved} />);
  expect(screen.getByText('Into BIOL1010/Revise')).toBeTruthy();
  expect(screen.queryByRole('combobox', { name: 'Unit' })).toBeNull();
  await whole();
  expect((screen.getByRole('textbox', { name: 'Title' }) as HTMLInputElement).placeholder).toBe(
    'BIOL1010 Weeks 01 to 13',
  );
  await waitFor(() => expect(write().disabled).toBe(false));
  fireEvent.click(write());
  fireEvent.click(await screen.findByRole('button', { name: 'Keeping card 2' }));
  expect(screen.getByRole('button', { name: 'Dropping card 2' })).toBeTruthy();
  expect(screen.getByText('Draft, not filed')).toBeTruthy();
  expect(screen.getByText('AI generated')).toBeTruthy();
  expect(screen.getByText('From Week 02 lecture notes')).toBeTruthy();
  const prompt = JSON.stringify(s.sent[0].body.messages);
  expect(prompt).toContain('Write 12 flashcards, plus a short summary.');
  expect(prompt).toContain('Make a study set on BIOL1010, BIOL1010 Weeks 01 to 13');
  fireEvent.click(screen.getByRole('button', { name: 'Add 1 card to Revise' }));
  await waitFor(() => expect(onSaved).toHaveBeenCalled());
  expect(onSaved.mock.calls[0][0].cards.map((c: { front: string }) => c.front)).toEqual([
    'What is a bilayer?',
  ]);
  expect(screen.getByText('Into BIOL1010/Revise')).toBeTruthy();
});

it('adds nothing when every card is dropped', async () => {
  const s = scriptedStream([
    { events: anthropicRound([{ text: '## Cards\n### What is a bilayer?\nTwo layers.' }], 'end_turn') },
  ]);
  s.bridge.handle('ai_providers_status', () => withKey);
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" />);
  await whole();
  await waitFor(() => expect(write().disabled).toBe(false));
  fireEvent.click(write());
  fireEvent.click(await screen.findByRole('button', { name: 'Keeping card 1' }));
  expect((screen.getByRole('button', { name: 'Add 0 cards to Revise' }) as HTMLButtonElement).disabled).toBe(
    true,
  );
});

it('cannot write cards without a key or with AI off for the unit, and says why', async () => {
  const bridge = installFakeBridge();
  bridge.handle('ai_providers_status', () => noKey);
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" />);
  await whole('1 note, 5 words of your own. Connect Claude in Settings to write cards from them.');
  expect(write().disabled).toBe(true);
  cleanup();
  setAiForUnit('BIOL1010', false);
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" />);
  await whole('1 note, 5 words of your own. AI is turned off for this unit.');
  expect(write().disabled).toBe(true);
});

it('in No-AI mode offers only a new set, filed empty under the title', async () => {
  setNoAiMode(true);
  const onSaved = vi.fn();
  render(<StudySetMaker units={['BIOL1010', 'CHEM1001']} onSaved={onSaved} />);
  expect(screen.queryByRole('button', { name: 'Write cards from my notes' })).toBeNull();
  expect((screen.getByRole('combobox', { name: 'Unit' }) as HTMLSelectElement).value).toBe('BIOL1010');
  await whole();
  fireEvent.change(screen.getByRole('textbox', { name: 'Title' }), { target: { value: 'Cell walls' } });
  fireEvent.click(screen.getByRole('button', { name: 'New set' }));
  await waitFor(() => expect(onSaved).toHaveBeenCalled());
  const saved = onSaved.mock.calls[0][0];
  expect([saved.path, saved.title, saved.cards, saved.ai]).toEqual([
    'BIOL1010/Revise/cell-walls.md',
    'Cell walls',
    [],
    false,
  ]);
  expect(existsSync(join(t.vault, 'BIOL1010/Revise/cell-walls.md'))).toBe(true);
  expect(readFileSync(join(t.vault, 'BIOL1010/Revise/cell-walls.md'), 'utf8')).toContain('Cell walls');
});

it('says so when there are no units', () => {
  render(<StudySetMaker units={[]} />);
  expect(screen.getByText('No units yet')).toBeTruthy();
  expect(screen.getByText('Into Revise')).toBeTruthy();
});
