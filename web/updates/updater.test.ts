import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../testing';
import {
  canInstallUpdate,
  checkForUpdate,
  classifyUpdateError,
  downloadAndInstallUpdate,
  downloadedOfTotal,
  downloadingText,
  formatDownloadSize,
  getUpdaterState,
  initialUpdaterState,
  noteRunningVersionOnce,
  resetUpdaterForTests,
  shouldShowUpdateBanner,
  startUpdater,
  updateBannerKey,
  updateNotice,
  updaterReducer,
  type UpdaterAction,
  type UpdaterState,
} from './updater';

afterEach(() => {
  resetUpdaterForTests();
  localStorage.clear();
});

const release = { version: '1.5.0', currentVersion: '1.4.2', notes: null, date: null };
const at = (patch: Partial<UpdaterState>): UpdaterState => ({ ...initialUpdaterState, ...patch });
const now = '2026-01-01T00:00:00.000Z';

describe('classifyUpdateError', () => {
  it.each([
    ['', 'unknown'],
    ['The signature verification failed', 'signature'],
    ['minisign: bad key', 'signature'],
    ['the updater does not have any endpoints set', 'unconfigured'],
    ['Unsupported OS, expected one of linux, darwin', 'unsupported'],
    ['Could not fetch a valid release JSON from the remote', 'unreachable'],
    ['the platform linux-x86_64 was not found in the response', 'manifest'],
    ['missing field `version`', 'manifest'],
    ['error sending request: connection refused', 'unreachable'],
    ['operation timed out', 'unreachable'],
    ['Invalid cross-device link (os error 18)', 'location'],
    ['Permission denied (os error 13)', 'install'],
    ['failed to extract the archive', 'install'],
    ['bad tar header', 'install'],
    ['download started then stopped', 'unknown'],
    ['the avatar was not found', 'unknown'],
    ['something odd', 'unknown'],
    ['the update could not be installed: the archive holds a hard link', 'install'],
    ['could not start a network request', 'unreachable'],
    ["the update's signature was created with a different key than the updater's public key", 'signature'],
    ['the running version is not a valid semver version', 'manifest'],
  ])('%s → %s', (text, kind) => {
    expect(classifyUpdateError(text)).toBe(kind);
  });
});

describe('updaterReducer', () => {
  const cases: [string, UpdaterState, UpdaterAction, Partial<UpdaterState> | 'same'][] = [
    ['check from idle', at({}), { type: 'check', manual: true }, { phase: 'checking', manual: true }],
    ['check while downloading', at({ phase: 'downloading' }), { type: 'check', manual: true }, 'same'],
    ['check while ready', at({ phase: 'ready' }), { type: 'check', manual: false }, 'same'],
    [
      'found',
      at({ phase: 'checking' }),
      { type: 'found', release, now },
      { phase: 'available', release, checkedAt: now },
    ],
    ['found when not checking', at({ phase: 'idle' }), { type: 'found', release, now }, 'same'],
    [
      'none',
      at({ phase: 'checking', release }),
      { type: 'none', now },
      { phase: 'up-to-date', release: null },
    ],
    [
      'download when available',
      at({ phase: 'available', release }),
      { type: 'download' },
      { phase: 'downloading', manual: true },
    ],
    [
      'download after a signature failure',
      at({ phase: 'failed', release, failure: 'signature' }),
      { type: 'download' },
      'same',
    ],
    [
      'download after an interruption',
      at({ phase: 'failed', release, failure: 'interrupted' }),
      { type: 'download' },
      { phase: 'downloading', failure: null },
    ],
    ['started', at({ phase: 'downloading' }), { type: 'started', total: 100 }, { total: 100 }],
    [
      'progress',
      at({ phase: 'downloading', received: 10 }),
      { type: 'progress', chunk: 5 },
      { received: 15 },
    ],
    [
      'negative progress',
      at({ phase: 'downloading', received: 10 }),
      { type: 'progress', chunk: -5 },
      { received: 10 },
    ],
    ['progress outside a download', at({ phase: 'available' }), { type: 'progress', chunk: 5 }, 'same'],
    ['ready', at({ phase: 'downloading' }), { type: 'ready' }, { phase: 'ready' }],
    [
      'fail always applies',
      at({ phase: 'ready' }),
      { type: 'fail', failure: 'install', error: 'x', now },
      { phase: 'failed', failure: 'install', error: 'x' },
    ],
    ['dismiss with no banner', at({}), { type: 'dismiss' }, 'same'],
    [
      'dismiss the available banner',
      at({ phase: 'available', release }),
      { type: 'dismiss' },
      { dismissed: 'pending:1.5.0' },
    ],
    [
      'updated once',
      at({ updated: { version: '1.5.0', notes: null } }),
      { type: 'updated', installed: { version: '1.5.0', notes: 'x' } },
      'same',
    ],
  ];
  it.each(cases)('%s', (_, state, action, expected) => {
    const next = updaterReducer(state, action);
    if (expected === 'same') expect(next).toBe(state);
    else expect(next).toMatchObject(expected);
  });
});

describe('banner and wording', () => {
  it.each([
    [at({ phase: 'available', release }), 'pending:1.5.0'],
    [at({ phase: 'ready', release }), 'ready:1.5.0'],
    [at({ phase: 'ready' }), null],
    [at({ phase: 'failed', failure: 'unreachable', manual: false }), null],
    [at({ phase: 'failed', failure: 'unreachable', manual: true }), 'failed:unreachable:'],
    [at({ phase: 'up-to-date', updated: { version: '1.5.0', notes: null } }), 'updated:1.5.0'],
  ])('banner key %#', (state, key) => {
    expect(updateBannerKey(state)).toBe(key);
  });

  it('a dismissed banner comes back for a newer version', () => {
    const dismissed = updaterReducer(at({ phase: 'available', release }), { type: 'dismiss' });
    expect(shouldShowUpdateBanner(dismissed)).toBe(false);
    expect(shouldShowUpdateBanner({ ...dismissed, release: { ...release, version: '1.5.1' } })).toBe(true);
  });

  it.each([
    [-1, '0 KB'],
    [NaN, '0 KB'],
    [512, '512 B'],
    [2047, '2 KB'],
    [1048576, '1.0 MB'],
  ])('formatDownloadSize(%s) is %s', (n, text) => {
    expect(formatDownloadSize(n)).toBe(text);
  });

  it('reads progress with and without a known size', () => {
    const mb = 1024 * 1024;
    expect(downloadingText({ received: 3.4 * mb, total: null })).toBe('Downloading, 3.4 MB');
    expect(downloadedOfTotal({ received: 3.4 * mb, total: null })).toBeNull();
    expect(downloadingText({ received: 3.4 * mb, total: 8.1 * mb })).toBe('Downloading, 42%');
    expect(downloadedOfTotal({ received: 3.4 * mb, total: 8.1 * mb })).toBe('3.4 MB of 8.1 MB');
  });

  it('the unknown notice leads with the error, or leaves it out when empty', () => {
    expect(updateNotice('unknown', ' boom ').body).toMatch(/^boom\. Try again\./);
    expect(updateNotice(null, '').body).toMatch(/^Try again\./);
    expect(updateNotice('signature', null).loud).toBe(true);
  });
});

describe('operations', () => {
  it('a check in a plain browser fails as unsupported', async () => {
    const s = await checkForUpdate(true);
    expect(s).toMatchObject({ phase: 'failed', failure: 'unsupported', manual: true });
    expect(shouldShowUpdateBanner(s)).toBe(true);
  });

  const meta = {
    rid: 7,
    currentVersion: '1.4.2',
    version: '1.5.0',
    date: null,
    body: '  Faster  ',
    rawJson: {},
  };

  it('a download that stops partway is interrupted; a signature error stays a signature failure', async () => {
    for (const [error, failure] of [
      ['stream closed', 'interrupted'],
      ['signature mismatch', 'signature'],
    ] as const) {
      resetUpdaterForTests();
      const bridge = installFakeBridge({
        'plugin:updater|check': () => meta,
        'plugin:updater|close': () => null,
        install_location: () => ({ kind: 'applications', canSelfUpdate: true }),
        'plugin:updater|download_and_install': (args) => {
          const id = (args as { onEvent: { __channel__: number } }).onEvent.__channel__;
          bridge.send(id, { event: 'Started', data: { contentLength: 10 * 1024 * 1024 } });
          bridge.send(id, { event: 'Progress', data: { chunkLength: 4 * 1024 * 1024 } });
          throw new Error(error);
        },
      });
      expect(await checkForUpdate(true)).toMatchObject({ phase: 'available', release: { notes: 'Faster' } });
      const s = await downloadAndInstallUpdate();
      expect(s).toMatchObject({ phase: 'failed', failure, received: 4 * 1024 * 1024 });
      expect(canInstallUpdate(s)).toBe(failure !== 'signature');
    }
  });

  it('a copy that cannot update itself fails with location before downloading', async () => {
    const bridge = installFakeBridge({
      'plugin:updater|check': () => meta,
      install_location: () => ({ kind: 'disk_image', canSelfUpdate: false }),
      'plugin:updater|download_and_install': () => null,
    });
    await checkForUpdate(false);
    expect((await downloadAndInstallUpdate()).failure).toBe('location');
    expect(bridge.callsTo('plugin:updater|download_and_install')).toEqual([]);
  });

  it('notes a new running version once, with the notes saved at download time', async () => {
    installFakeBridge({ 'plugin:app|version': () => '1.5.0' });
    await noteRunningVersionOnce();
    expect(getUpdaterState().updated).toBeNull();
    expect(localStorage.getItem('lumora-update-seen')).toBe('1.5.0');
    resetUpdaterForTests();
    localStorage.setItem('lumora-update-seen', '1.4.2');
    localStorage.setItem('lumora-update-installed', JSON.stringify({ version: '1.5.0', notes: 'Faster' }));
    await noteRunningVersionOnce();
    expect(getUpdaterState().updated).toEqual({ version: '1.5.0', notes: 'Faster' });
    expect(localStorage.getItem('lumora-update-installed')).toBeNull();
  });

  it('the start checks once by itself after four seconds, with no banner mounted, and stays quiet on failure', async () => {
    vi.useFakeTimers();
    try {
      const bridge = installFakeBridge({
        'plugin:app|version': () => '0.9.4',
        'plugin:updater|check': () => {
          throw new Error('error sending request: connection refused');
        },
      });
      startUpdater();
      startUpdater();
      await vi.advanceTimersByTimeAsync(3999);
      expect(bridge.callsTo('plugin:updater|check')).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(bridge.callsTo('plugin:updater|check')).toEqual([{ timeout: 10000 }]);
      expect(localStorage.getItem('lumora-update-seen')).toBe('0.9.4');
      const s = getUpdaterState();
      expect(s).toMatchObject({ phase: 'failed', failure: 'unreachable', manual: false });
      expect(shouldShowUpdateBanner(s)).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('does not start outside the desktop app', async () => {
    vi.useFakeTimers();
    try {
      startUpdater();
      await vi.advanceTimersByTimeAsync(5000);
      expect(getUpdaterState().phase).toBe('idle');
    } finally {
      vi.useRealTimers();
    }
  });
});
