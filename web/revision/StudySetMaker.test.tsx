import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ProvidersStatus } from '../assistant/providers';
import { reloadAiPolicy, setNoAiMode } from '../assistant/policy';
import { anthropicRound, scriptedStream } from '../assistant/agent/testing/scriptedRounds';
import { invalidateNotesIndex } from '../notes';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { resetCardStoreForTests } from './cardStore';
import { StudySetMaker } from './StudySetMaker';

const status: ProvidersStatus = {
  active: 'anthropic',
  selected: 'anthropic',
  providers: [{ id: 'anthropic', hasKey: true, model: null }],
};

let t: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  resetCardStoreForTests();
  t = openTestVault();
  t.put('BIOL1010/Lectures/Week 02/notes.md', '# Membranes\n\nA lipid bilayer.\n');
  invalidateNotesIndex();
});
afterEach(() => {
  cleanup();
  t.cleanup();
});

const whole = async () => {
  const button = screen.queryByRole('button', { name: 'Whole unit' });
  if (button) fireEvent.click(button);
  await screen.findByText('1 note in Weeks 01 to 13');
};

it('drafts cards from the week notes, saves only those kept and hands the saved set on', async () => {
  const s = scriptedStream([
    {
      events: anthropicRound(
        [{ text: '## Cards\n### What is a bilayer?\nTwo layers.\n### What is a lipid?\nA fat.' }],
        'end_turn',
      ),
    },
  ]);
  s.bridge.handle('ai_providers_status', () => status);
  const onSaved = vi.fn();
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" onSaved={onSaved} />);
  await whole();
  fireEvent.click(screen.getByRole('button', { name: 'Make cards' }));
  fireEvent.click(await screen.findByRole('checkbox', { name: 'Keep What is a lipid?' }));
  fireEvent.click(screen.getByRole('button', { name: 'Save set' }));
  await waitFor(() => expect(onSaved).toHaveBeenCalled());
  expect(onSaved.mock.calls[0][0].cards.map((c: { front: string }) => c.front)).toEqual([
    'What is a bilayer?',
  ]);
});

it('in No-AI mode the maker says so and makes nothing', async () => {
  setNoAiMode(true);
  render(<StudySetMaker units={['BIOL1010']} unit="BIOL1010" />);
  expect(await screen.findByText('No-AI mode is on. Turn it off in Settings to use AI.')).toBeTruthy();
  expect((screen.getByRole('button', { name: 'Make cards' }) as HTMLButtonElement).disabled).toBe(true);
});
