import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { aiProvidersStatus, resetProvidersStatus } from '../assistant/providers';
import { resetStatusRequest } from '../assistant/aiKeys';
import { fakeProviders } from '../testing/fakeProviders';
import { clearKeyCheck, recordKeyCheck } from '../assistant/keyCheck';
import { connectionsSummary, privacyDestinations, type ConnectionsInput } from './privacy';
import { PrivacyPage } from './PrivacyPage';

const none: ConnectionsInput = {
  canvasState: 'empty',
  timetableSet: false,
  timetableError: null,
  vaultSet: false,
  aiRoute: false,
  keyRejected: false,
};

describe('connectionsSummary', () => {
  it.each([
    ['nothing set', {}, ['off', 'off', 'off', 'off']],
    [
      'all live',
      { canvasState: 'live', timetableSet: true, vaultSet: true, aiRoute: true },
      ['connected', 'connected', 'connected', 'connected'],
    ],
    ['platform in error', { canvasState: 'error' }, ['attention', 'off', 'off', 'off']],
    ['old timetable error, no timetable', { timetableError: 'gone' }, ['off', 'off', 'off', 'off']],
    ['timetable failing', { timetableSet: true, timetableError: 'bad' }, ['off', 'attention', 'off', 'off']],
    ['rejected key without a route', { keyRejected: true }, ['off', 'off', 'off', 'attention']],
  ] as const)('%s', (_, input, tones) => {
    expect(connectionsSummary({ ...none, ...input }).map((r) => r.tone)).toEqual(tones);
  });
});

afterEach(() => clearKeyCheck());

const page = () =>
  render(
    <MemoryRouter>
      <PrivacyPage />
    </MemoryRouter>,
  );

it('lists seven destinations, one open at a time, with three or four pairs', () => {
  page();
  const list = document.querySelector('[data-slot=destination-list]') as HTMLElement;
  const buttons = within(list).getAllByRole('button');
  expect(buttons).toHaveLength(7);
  expect(privacyDestinations.map((d) => d.name)).toEqual([
    'Help messages',
    'Updates',
    'Canvas',
    'Your AI',
    'Timetable',
    'A link you paste',
    "Vessa's voice",
  ]);
  fireEvent.click(buttons[2]);
  expect(buttons[2]).toHaveAttribute('aria-expanded', 'true');
  expect(list.querySelectorAll('dt')).toHaveLength(4);
  fireEvent.click(buttons[4]);
  expect(buttons[2]).toHaveAttribute('aria-expanded', 'false');
  expect(buttons[4]).toHaveAttribute('aria-expanded', 'true');
  expect(screen.getByText('The calendar subscription link you pasted, and nothing else')).toBeInTheDocument();
  fireEvent.click(buttons[4]);
  expect(buttons[4]).toHaveAttribute('aria-expanded', 'false');
});

it('outside the app the connections say so; a rejected key shows the AI row needing attention', () => {
  recordKeyCheck('anthropic', { at: new Date(), ok: false, models: [], rejected: true, fix: null });
  page();
  expect(screen.getByText('These connect in the Lumora desktop app')).toBeInTheDocument();
  const ai = document.querySelector('[data-connection=AI] [data-slot=connection-status]');
  expect(ai).toHaveAttribute('data-status', 'attention');
  expect(screen.getByRole('link', { name: 'Open ›' })).toHaveAttribute('href', '/settings/connections');
  expect(screen.getByRole('img')).toHaveAccessibleName(/Lumora and your notes folder sit on this computer/);
});

describe('the AI row follows the active provider', () => {
  beforeEach(() => {
    resetProvidersStatus();
    resetStatusRequest();
  });
  afterEach(() => clearKeyCheck('openai'));

  it.each([
    // Without a live route only a rejection of the active provider's key counts.
    ['a rejected check of another provider', 'anthropic', 'off'],
    ['a rejected check of the active provider', 'openai', 'attention'],
  ])('%s: %s', async (_, rejectedFor, tone) => {
    const { keys } = fakeProviders();
    keys.set('openai', 'sk-good');
    await aiProvidersStatus();
    recordKeyCheck(rejectedFor, { at: new Date(), ok: false, models: [], rejected: true, fix: null });
    page();
    await act(async () => {});
    const ai = document.querySelector('[data-connection=AI] [data-slot=connection-status]');
    expect(ai).toHaveAttribute('data-status', tone);
  });
});
