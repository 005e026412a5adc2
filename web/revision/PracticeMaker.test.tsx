import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { reloadAiPolicy } from '../assistant/policy';
import { PracticeMaker } from './PracticeMaker';

let t: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  t = openTestVault();
  t.put('BIOL1010/Lectures/Week 02/notes.md', '# Membranes\nA lipid bilayer.\n## Transport\nPumps.');
  t.put('BIOL1010/Lectures/Week 05/notes.md', '# Osmosis\nWater moves.');
});
afterEach(() => {
  cleanup();
  t.cleanup();
});

it('makes a paper from the headings without the assistant, and reports each miss by week', async () => {
  const onMisses = vi.fn();
  render(
    <MemoryRouter>
      <PracticeMaker units={['BIOL1010']} unit="BIOL1010" onMisses={onMisses} />
    </MemoryRouter>,
  );
  const weeks = await screen.findByRole('group', { name: 'Weeks' });
  fireEvent.click(await within(weeks).findByRole('button', { name: 'Week 2, thin notes' }));
  expect(screen.getByText('Now pick the other end of the range')).toBeTruthy();
  fireEvent.click(within(weeks).getByRole('button', { name: 'Week 6, no notes' }));
  expect(screen.getByText('Weeks 02 to 06')).toBeTruthy();
  expect(
    screen.getByText(
      '2 notes, 12 words of your own. Questions come from your note headings until an AI provider is connected in Settings.',
    ),
  ).toBeTruthy();

  fireEvent.click(screen.getByRole('button', { name: 'Make questions' }));
  const rows = await screen.findAllByText(/^(Explain|Apply|What is)/);
  expect(rows.map((r) => r.textContent)).toEqual([
    'Explain membranes. Define the terms you use and give one example from the unit.',
    'Apply osmosis to a case you have not seen. Set out your steps.',
    'What is the strongest argument against transport, and what answers it?',
  ]);
  expect(onMisses).toHaveBeenLastCalledWith('BIOL1010', {});
  expect(screen.getByText('3 to try')).toBeTruthy();

  fireEvent.click(screen.getAllByRole('button', { name: 'Show answer' })[1]);
  expect(screen.getByRole('link', { name: 'your Week 05 notes' })).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Missed it' }));
  expect(onMisses).toHaveBeenLastCalledWith('BIOL1010', { 5: 1 });
  expect(screen.getByText('1 of 3 marked, 1 missed in Week 05')).toBeTruthy();
  expect(screen.getByText('Missed')).toBeTruthy();

  fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
  expect(screen.queryByText('1 of 3 marked, 1 missed in Week 05')).toBeNull();
});

it('says when the chosen weeks hold no notes', async () => {
  render(
    <MemoryRouter>
      <PracticeMaker units={['BIOL1010']} unit="BIOL1010" />
    </MemoryRouter>,
  );
  const weeks = await screen.findByRole('group', { name: 'Weeks' });
  await within(weeks).findByRole('button', { name: 'Week 5, thin notes' });
  fireEvent.click(within(weeks).getByRole('button', { name: /^Week 9,/ }));
  fireEvent.click(within(weeks).getByRole('button', { name: /^Week 10,/ }));
  fireEvent.click(screen.getByRole('button', { name: 'Make questions' }));
  expect((await screen.findByRole('alert')).textContent).toContain(
    'There are no notes of your own in weeks 09 to 10 yet. Pick weeks with a bar under them.',
  );
});
