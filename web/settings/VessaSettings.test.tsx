import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { expect, test } from 'vitest';
import { installFakeBridge, installFakeSettings, type FakeBridge } from '../testing';
import { SettingsToastProvider } from '../ui/settingsToast';
import { VessaSettings } from './VessaSettings';

const settle = () => act(async () => {});

function renderVessa() {
  return render(
    <MemoryRouter>
      <SettingsToastProvider>
        <VessaSettings />
      </SettingsToastProvider>
    </MemoryRouter>,
  );
}

const status = (home: string, notch = true) => ({ home, placement: null, notch, offer: null, docked: false });

function companion(bridge: FakeBridge, answers: unknown[]) {
  const queue = [...answers];
  bridge.handle('vessa_notch_status', () => (queue.length > 1 ? queue.shift() : queue[0]));
  bridge.handle('vessa_apply_home', () => null);
}

const pressed = (group: string) =>
  screen.getByRole('group', { name: group }).querySelector('[aria-pressed=true]')?.textContent;

test('under auto the companion’s home shows; as the orb the notch items are hidden', async () => {
  const bridge = installFakeBridge();
  installFakeSettings(bridge, {});
  companion(bridge, [status('orb')]);
  renderVessa();
  await settle();
  expect(pressed('Where Vessa lives')).toBe('Floating orb');
  expect(
    screen.getByText('Vessa floats over your windows. Drag it to any edge and it stays there.'),
  ).toBeInTheDocument();
  expect(screen.queryByText('Open on hover')).toBeNull();
  expect(screen.queryByText('Displays without a notch')).toBeNull();
});

test('without a status the home is the notch, described as if a notch were there', async () => {
  const bridge = installFakeBridge();
  installFakeSettings(bridge, { vessaPeek: 'Click', vessaSneak: '' });
  bridge.handle('vessa_notch_status', () => {
    throw new Error('no companion');
  });
  renderVessa();
  await settle();
  expect(pressed('Where Vessa lives')).toBe('Notch');
  expect(screen.getByText(/Vessa sits in the notch and takes no screen/)).toBeInTheDocument();
  expect(pressed('Open on hover')).toBe('Peek on hover');
  expect(pressed('Sneak peeks')).toBe('On');
  expect(pressed('Displays without a notch')).toBe('Nothing');
});

test('a change shows at once, is stored, applied and read back, without a toast', async () => {
  const bridge = installFakeBridge();
  const files = installFakeSettings(bridge, { vessaHome: 'orb' });
  companion(bridge, [status('orb', false), status('notch', false)]);
  renderVessa();
  await settle();
  fireEvent.click(screen.getByRole('button', { name: 'Notch' }));
  expect(pressed('Where Vessa lives')).toBe('Notch');
  await settle();
  expect(files.disk.get('settings.json')).toEqual({ vessaHome: 'notch' });
  const order = bridge.calls
    .map((c) => c.cmd)
    .filter((c) => c.startsWith('vessa_') || c === 'plugin:store|save');
  expect(order).toEqual([
    'vessa_notch_status',
    'plugin:store|save',
    'vessa_apply_home',
    'vessa_notch_status',
  ]);
  expect(
    screen.getByText('This computer has no notch right now, so Vessa is only in the tray.'),
  ).toBeInTheDocument();

  fireEvent.click(screen.getByRole('button', { name: 'Pill' }));
  await settle();
  expect(files.disk.get('settings.json')).toEqual({ vessaHome: 'notch', vessaNoNotch: 'pill' });
  expect(screen.getByText(/Vessa is a small pill at the top of the screen/)).toBeInTheDocument();
  expect(document.querySelector('[data-slot=settings-toast]')).toBeNull();
});

test('the colour is told to every window and stored; the notifications note links to General', async () => {
  const bridge = installFakeBridge();
  const files = installFakeSettings(bridge, { vessaLook: 'braid' });
  companion(bridge, [status('notch')]);
  renderVessa();
  await settle();
  expect(pressed("Vessa's colour")).toBe('Navy');
  fireEvent.click(screen.getByRole('button', { name: 'Teal' }));
  await settle();
  expect(bridge.emitted).toEqual([
    { event: 'vessa://appearance', payload: { look: 'braid', accent: 'teal' } },
  ]);
  expect(files.disk.get('settings.json')).toEqual({ vessaLook: 'braid', vessaAccent: 'teal' });
  fireEvent.click(screen.getByRole('button', { name: 'AGLC 4' }));
  await settle();
  expect(files.disk.get('settings.json')?.vessaCitation).toBe('aglc');
  expect(screen.getByRole('link', { name: 'General' })).toHaveAttribute('href', '/settings/general');
});
