import { act, fireEvent, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { installFakeBridge } from '../testing';
import type { InstallLocationView, UpdaterSlot, UpdaterStateView } from '../shell/contracts/updater';
import { lending, renderWithFeatures } from '../testing/features';
import { UpdatesSettings } from './UpdatesSettings';

const settle = () => act(async () => {});

function pieces(
  state: UpdaterStateView,
  location: InstallLocationView | null,
  download = vi.fn(),
): UpdaterSlot {
  return {
    useUpdater: () => ({ state, check: vi.fn(), download, restart: vi.fn() }),
    useInstallLocation: () => location,
    canCheckForUpdate: (s) => !['checking', 'downloading', 'ready'].includes(s.phase),
    canInstallUpdate: (s) =>
      s.phase === 'available' || (s.phase === 'failed' && !!s.release && s.failure !== 'signature'),
    isUpdateReady: (s) => s.phase === 'ready',
    updatePhaseLabel: (s) => `phase ${s.phase}`,
    updateNotice: (failure, error) => ({
      title: `notice ${failure}`,
      body: `${error ?? ''}`,
      loud: failure === 'signature',
    }),
    installLocationNotice: (kind) => `Running from ${kind}.`,
    dragToApplicationsHint: (error) => `${error}. You can also drag Lumora into Applications yourself.`,
    UpdateProgress: () => <p>progress</p>,
    ReleaseNotes: ({ notes }) => <p>{notes}</p>,
    MoveToApplicationsButton: ({ onError }) => (
      <button onClick={() => onError('Lumora is already in Applications')}>Move to Applications</button>
    ),
  };
}

const release = { version: '1.5.0', currentVersion: '1.4.0', notes: null, date: null };

function renderWith(p: UpdaterSlot) {
  installFakeBridge({ 'plugin:app|version': () => '1.4.0' });
  return renderWithFeatures([lending({ updater: p })], <UpdatesSettings />);
}

test('a failed download offers to try again, with a loud notice for a bad signature only', async () => {
  const download = vi.fn();
  const failed: UpdaterStateView = { phase: 'failed', release, failure: 'interrupted', error: 'reset' };
  renderWith(pieces(failed, { kind: 'applications', canSelfUpdate: true }, download));
  await settle();
  expect(screen.getByText('phase failed')).toBeInTheDocument();
  expect(screen.getByRole('note')).toHaveTextContent('notice interruptedreset');
  expect(screen.getByText('No release notes.')).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Try the download again' }));
  expect(download).toHaveBeenCalledOnce();
  expect(screen.getByText(/^Lumora 1\.4\.0 is running on this computer\. /)).toBeInTheDocument();

  renderWith(pieces({ ...failed, failure: 'signature' }, null));
  await settle();
  expect(screen.getByRole('alert')).toHaveTextContent('notice signature');
});

test('a copy that cannot update itself shows the move note instead of the location failure', async () => {
  const state: UpdaterStateView = { phase: 'failed', release, failure: 'location', error: null };
  renderWith(pieces(state, { kind: 'disk_image', canSelfUpdate: false }));
  await settle();
  expect(screen.queryByText('notice location')).toBeNull();
  expect(screen.getByRole('note')).toHaveTextContent(
    'Move Lumora to ApplicationsRunning from disk_image. Your keys, notes and settings come with it.',
  );
  expect(screen.queryByRole('button', { name: /download/i })).toBeNull();
  fireEvent.click(screen.getByRole('button', { name: 'Move to Applications' }));
  expect(screen.getByRole('note')).toHaveTextContent(
    'Lumora is already in Applications. You can also drag Lumora into Applications yourself.',
  );
});

test('while downloading the progress shows and the phase label steps aside; ready offers the restart', async () => {
  const downloading: UpdaterStateView = { phase: 'downloading', release, failure: null, error: null };
  const { unmount } = renderWith(pieces(downloading, null));
  await settle();
  expect(screen.getByText('progress')).toBeInTheDocument();
  expect(screen.queryByText('phase downloading')).toBeNull();
  expect(screen.getByRole('button', { name: 'Check for updates' })).toBeDisabled();
  unmount();

  renderWith(
    pieces({ ...downloading, phase: 'ready', release: { ...release, notes: 'Faster sync.' } }, null),
  );
  await settle();
  expect(screen.getByText('Faster sync.')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Restart to update' })).toBeInTheDocument();
});
