import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, expect, test, vi } from 'vitest';
import { installFakeBridge, installFakeSettings } from '../testing';
import { canvasBaseEvent, type CanvasHost } from '../platform/canvasHosts';
import { getUniversityId, setCanvasUniversity, storeUniversityChoice } from '../study/terms/universities';
import { UniversityPicker } from './UniversityPicker';

afterEach(() => setCanvasUniversity(null));

function Picker({ initial = null as string | null, onPick = (_: CanvasHost) => {}, disabled = false }) {
  const [picked, setPicked] = useState(initial);
  return (
    <UniversityPicker
      picked={picked}
      disabled={disabled}
      onPick={(row) => {
        setPicked(row.id);
        onPick(row);
      }}
    />
  );
}

test('the cards are the universities with a timetable and a platform; the rest wait behind a button', () => {
  render(<Picker initial="uqby" />);
  const group = screen.getByRole('radiogroup', { name: 'Your university' });
  const cards = within(group).getAllByRole('radio');
  expect(cards.map((c) => c.textContent)).toEqual([
    'UQBYUniversity of Quenby',
    'UTSUniversity of Technology Sydney (UTS)',
    'ANUAustralian National University (ANU)',
  ]);
  expect(cards[0]).toHaveAttribute('aria-checked', 'true');
  expect(screen.queryByLabelText('Another university')).toBeNull();
  fireEvent.click(screen.getByRole('button', { name: "My university isn't here" }));
  const select = screen.getByLabelText('Another university');
  const options = within(select).getAllByRole('option');
  expect(options[0]).toHaveTextContent('Choose your university');
  expect(options[0]).toBeDisabled();
  expect(options).toHaveLength(6);
  expect(screen.getByText(/written for UQBY, UTS and ANU so far\./)).toBeInTheDocument();
});

test('a picked university that is not a card shows the select from the start; disabled disables all', () => {
  render(<Picker initial="qut" disabled />);
  expect(screen.getByLabelText('Another university')).toHaveValue('qut');
  expect(screen.getByLabelText('Another university')).toBeDisabled();
  for (const card of screen.getAllByRole('radio')) expect(card).toBeDisabled();
});

test('choosing Melbourne stores its platform address, puts it in force and tells the page', async () => {
  const bridge = installFakeBridge();
  const files = installFakeSettings(bridge);
  const fired = vi.fn();
  window.addEventListener(canvasBaseEvent, fired);
  render(<Picker initial={null} onPick={(row) => void storeUniversityChoice(row)} />);
  fireEvent.change(screen.getByLabelText('Another university'), { target: { value: 'unimelb' } });
  await act(async () => {});
  expect(files.disk.get('settings.json')?.canvasBaseUrl).toBe('https://canvas.lms.unimelb.edu.au');
  expect(getUniversityId()).toBe('unimelb');
  expect(fired).toHaveBeenCalledTimes(1);
  window.removeEventListener(canvasBaseEvent, fired);
});
