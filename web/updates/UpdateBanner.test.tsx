import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../testing';
import { MoveToApplicationsButton, UpdateBanner } from './UpdateBanner';
import { checkForUpdate, resetUpdaterForTests } from './updater';

afterEach(() => {
  resetUpdaterForTests();
  localStorage.clear();
  vi.useRealTimers();
});

const settle = () => act(async () => {});
const meta = { rid: 1, currentVersion: '1.4.2', version: '1.5.0', date: null, body: '', rawJson: {} };

test('a manual check in a plain browser shows that updates need the desktop app', async () => {
  render(<UpdateBanner />);
  await act(() => checkForUpdate(true));
  expect(screen.getByRole('note')).toHaveTextContent('Updates need the Lumora desktop app');
  expect(screen.getByRole('button', { name: 'Check again' })).toBeInTheDocument();
});

test('an automatic check that fails shows nothing; a found release shows until dismissed', async () => {
  let fail = true;
  installFakeBridge({
    'plugin:updater|check': () => {
      if (fail) throw new Error('error sending request');
      return meta;
    },
    'plugin:updater|close': () => null,
    'plugin:app|version': () => '1.4.2',
    install_location: () => ({ kind: 'applications', canSelfUpdate: true }),
  });
  const { container } = render(<UpdateBanner />);
  await act(() => checkForUpdate(false));
  expect(container).toBeEmptyDOMElement();
  fail = false;
  await act(() => checkForUpdate(false));
  expect(screen.getByText('Lumora 1.5.0 is available')).toBeInTheDocument();
  expect(screen.getByText('You are running 1.4.2.')).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
  expect(container).toBeEmptyDOMElement();
});

test('from a disk image the move note shows; after dismissing it, a download fails and it shows again', async () => {
  installFakeBridge({
    'plugin:updater|check': () => meta,
    'plugin:updater|close': () => null,
    'plugin:app|version': () => '1.4.2',
    install_location: () => ({ kind: 'disk_image', canSelfUpdate: false }),
    move_to_applications: () => {
      throw new Error('Lumora could not be copied into Applications');
    },
  });
  render(<UpdateBanner />);
  await act(() => checkForUpdate(false));
  expect(screen.getByText('Move Lumora to Applications')).toBeInTheDocument();
  expect(screen.getByRole('note')).toHaveTextContent(
    /disk image you downloaded.*Lumora 1\.5\.0 installs once it's there\./,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
  fireEvent.click(screen.getByRole('button', { name: 'Download and install' }));
  await settle();
  expect(screen.getByText('Move Lumora to Applications')).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Move to Applications' }));
  await settle();
  expect(screen.getByRole('note')).toHaveTextContent(
    'Lumora could not be copied into Applications. You can also drag Lumora into Applications yourself.',
  );
  expect(screen.getByRole('button', { name: 'Move to Applications' })).toBeEnabled();
});

test('a move that answers success without quitting lets the button be pressed again later', async () => {
  vi.useFakeTimers();
  installFakeBridge({ move_to_applications: () => null });
  render(<MoveToApplicationsButton onError={() => {}} />);
  fireEvent.click(screen.getByRole('button', { name: 'Move to Applications' }));
  await act(async () => {});
  expect(screen.getByRole('button', { name: 'Moving' })).toBeDisabled();
  await act(async () => vi.advanceTimersByTime(15000));
  expect(screen.getByRole('button', { name: 'Move to Applications' })).toBeEnabled();
});
