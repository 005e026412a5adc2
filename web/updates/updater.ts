// The page's one updater state: the self-update plugin's check, download and install, the
// install location that decides whether this copy may update itself, and the words for each outcome.
import { getVersion, invoke, isDesktopApp } from '../bridge';
import { createStore } from '../lib/store';
import { check as pluginCheck, type Update } from '../bridge/updater';
import { downloadPageText, supportAddress } from '../lib/product';
import type { UpdateFailure, UpdateNotice } from '../shell/contracts/updater';
import { messageOf } from '../lib/errorText';
import { macosOnlyWords, words } from '../platform/words';

export type { UpdateFailure, UpdateNotice };

export type UpdatePhase =
  'idle' | 'checking' | 'up-to-date' | 'available' | 'downloading' | 'ready' | 'failed';

export interface UpdateRelease {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

export interface InstalledRecord {
  version: string;
  notes: string | null;
}

export interface UpdaterState {
  phase: UpdatePhase;
  release: UpdateRelease | null;
  received: number;
  total: number | null;
  failure: UpdateFailure | null;
  error: string | null;
  checkedAt: string | null;
  dismissed: string | null;
  manual: boolean;
  updated: InstalledRecord | null;
}

export interface InstallLocation {
  kind: string;
  canSelfUpdate: boolean;
}

export const initialUpdaterState: UpdaterState = {
  phase: 'idle',
  release: null,
  received: 0,
  total: null,
  failure: null,
  error: null,
  checkedAt: null,
  dismissed: null,
  manual: false,
  updated: null,
};

export type UpdaterAction =
  | { type: 'check'; manual: boolean }
  | { type: 'found'; release: UpdateRelease; now: string }
  | { type: 'none'; now: string }
  | { type: 'download' }
  | { type: 'started'; total: number | null }
  | { type: 'progress'; chunk: number }
  | { type: 'ready' }
  | { type: 'fail'; failure: UpdateFailure; error: string | null; now: string }
  | { type: 'dismiss' }
  | { type: 'updated'; installed: InstalledRecord };

export const seenKey = 'lumora-update-seen';
export const installedKey = 'lumora-update-installed';

export function canCheckForUpdate(state: Pick<UpdaterState, 'phase'>): boolean {
  return state.phase !== 'checking' && state.phase !== 'downloading' && state.phase !== 'ready';
}

export function canInstallUpdate(state: Pick<UpdaterState, 'phase' | 'release' | 'failure'>): boolean {
  if (state.phase === 'available') return true;
  return state.phase === 'failed' && state.release !== null && state.failure !== 'signature';
}

export const isUpdateReady = (state: Pick<UpdaterState, 'phase'>): boolean => state.phase === 'ready';

export function updaterReducer(state: UpdaterState, action: UpdaterAction): UpdaterState {
  const fresh = { received: 0, total: null, failure: null, error: null };
  switch (action.type) {
    case 'check':
      return canCheckForUpdate(state)
        ? { ...state, ...fresh, phase: 'checking', manual: action.manual }
        : state;
    case 'found':
      return state.phase === 'checking'
        ? { ...state, ...fresh, phase: 'available', release: action.release, checkedAt: action.now }
        : state;
    case 'none':
      return state.phase === 'checking'
        ? { ...state, ...fresh, phase: 'up-to-date', release: null, checkedAt: action.now }
        : state;
    case 'download':
      return canInstallUpdate(state) ? { ...state, ...fresh, phase: 'downloading', manual: true } : state;
    case 'started':
      return state.phase === 'downloading' ? { ...state, total: action.total } : state;
    case 'progress':
      return state.phase === 'downloading'
        ? { ...state, received: state.received + Math.max(0, action.chunk || 0) }
        : state;
    case 'ready':
      return state.phase === 'downloading' ? { ...state, phase: 'ready', failure: null, error: null } : state;
    case 'fail':
      return {
        ...state,
        phase: 'failed',
        failure: action.failure,
        error: action.error,
        checkedAt: action.now,
      };
    case 'dismiss': {
      const key = updateBannerKey(state);
      return key === null ? state : { ...state, dismissed: key };
    }
    case 'updated':
      return state.updated?.version === action.installed.version
        ? state
        : { ...state, updated: action.installed };
    default:
      return state;
  }
}

const fragments: [UpdateFailure, string[]][] = [
  [
    'signature',
    [
      'signature',
      'minisign',
      'different key',
      'public key',
      'signature algorithm',
      'not supported by this implementation',
    ],
  ],
  ['unconfigured', ['does not have any endpoints', 'secure protocol', 'insecure']],
  ['unsupported', ['unsupported os', 'unsupported application architecture', 'expected one of']],
  ['unreachable', ['valid release json', 'could not fetch']],
  [
    'manifest',
    [
      'was not found in the response',
      'fallback platforms',
      'missing field',
      'expected value',
      'invalid type',
      'semver',
      'deserialize',
      'parse',
    ],
  ],
  [
    'unreachable',
    [
      'network',
      'sending request',
      'connect',
      'connection',
      'dns',
      'resolve',
      'timed out',
      'timeout',
      'offline',
      'certificate',
      'tls',
      'socket',
      'unreachable',
      'refused',
    ],
  ],
  ['location', ['cross-device link', 'os error 18']],
  [
    'install',
    [
      'install',
      'extract',
      'zip',
      'tar',
      'permission denied',
      'read-only',
      'temp director',
      'not found in the archive',
      'updater binary format',
      'authentication',
    ],
  ],
];

// Fragments of three letters or fewer are whole words, so "tar" does not catch "started".
const matches = (text: string, fragment: string): boolean => {
  if (fragment.length > 3) return text.includes(fragment);
  return new RegExp(`(^|[^a-z])${fragment}($|[^a-z])`).test(text);
};

export function classifyUpdateError(error: string | null | undefined): UpdateFailure {
  const text = String(error ?? '').toLowerCase();
  if (!text.trim()) return 'unknown';
  for (const [kind, list] of fragments) if (list.some((f) => matches(text, f))) return kind;
  return 'unknown';
}

const reinstall = `download Lumora again from ${downloadPageText} and drag it into Applications, replacing this copy. Your keys and notes stay. Still stuck? Email ${supportAddress}.`;

export function updateNotice(failure: UpdateFailure | null, error: string | null): UpdateNotice {
  switch (failure) {
    case 'unsupported':
      return {
        title: 'Updates need the Lumora desktop app',
        body: 'This is the browser build, so there is no app on disk to replace.',
        loud: false,
      };
    case 'unconfigured':
      return {
        title: 'This build has no update server',
        body: 'It was made without an update endpoint, so it cannot check. Download the current version from the Lumora site instead.',
        loud: false,
      };
    case 'unreachable':
      return {
        title: 'Lumora could not reach the update server',
        body: 'Nothing was downloaded. Check your connection and try again.',
        loud: false,
      };
    case 'manifest':
      return {
        title: 'The update server answered with something Lumora could not read',
        body: 'Nothing was downloaded. It may be mid deploy, so try again in a minute.',
        loud: false,
      };
    case 'signature':
      return {
        title: 'That update was not signed by Lumora',
        body: `Nothing was installed and the app on ${words.yourComputer} is untouched. Do not install it by hand. Report it, because either the update server or the file it points at is wrong.`,
        loud: true,
      };
    case 'interrupted':
      return {
        title: 'The download stopped partway',
        body: 'Nothing was installed. Try again.',
        loud: false,
      };
    case 'location':
      return {
        title: "Lumora can't update itself from where it's running",
        body: "It's running from outside your Applications folder, most likely the disk image you downloaded. Move it to Applications and updates work again. Your keys, notes and settings come with it.",
        loud: false,
      };
    case 'install':
      return {
        title: 'The update downloaded but could not be installed',
        body: `Lumora may not be able to write to its own folder. Move Lumora into Applications and try again. If it still fails, ${reinstall}`,
        loud: false,
      };
    default: {
      const said = (error ?? '').trim();
      return {
        title: 'The update failed',
        body: `${said ? `${said}. ` : ''}Try again. If it keeps failing, ${reinstall}`,
        loud: false,
      };
    }
  }
}

export function installLocationNotice(kind: string): string {
  switch (kind) {
    case 'disk_image':
      return "Lumora is running from the disk image you downloaded, so it can't update itself and closes for good when the disk image is ejected.";
    case 'translocated':
      return macosOnlyWords.translocated;
    case 'other_disk':
      return "Lumora is running from another disk, so it can't update itself.";
    default:
      return "Lumora is running from outside your Applications folder, so it can't update itself.";
  }
}

export const dragToApplicationsHint = (error: string): string =>
  `${error}. You can also drag Lumora into Applications yourself.`;

export function formatDownloadSize(n: number): string {
  if (!Number.isFinite(n) || n < 0) return '0 KB';
  if (n < 1024) return `${Math.round(n)} B`;
  const k = n / 1024;
  if (k < 1024) return `${Math.round(k)} KB`;
  return `${(k / 1024).toFixed(1)} MB`;
}

export function downloadFraction(state: Pick<UpdaterState, 'received' | 'total'>): number | null {
  if (state.total === null || !(state.total > 0)) return null;
  return Math.min(1, Math.max(0, state.received / state.total));
}

export function downloadPercent(state: Pick<UpdaterState, 'received' | 'total'>): number | null {
  const f = downloadFraction(state);
  return f === null ? null : Math.round(f * 100);
}

export function downloadingText(state: Pick<UpdaterState, 'received' | 'total'>): string {
  const pct = downloadPercent(state);
  return pct === null ? `Downloading, ${formatDownloadSize(state.received)}` : `Downloading, ${pct}%`;
}

export function downloadedOfTotal(state: Pick<UpdaterState, 'received' | 'total'>): string | null {
  if (state.total === null || !(state.total > 0)) return null;
  return `${formatDownloadSize(state.received)} of ${formatDownloadSize(state.total)}`;
}

export function updatePhaseLabel(state: UpdaterState): string {
  switch (state.phase) {
    case 'checking':
      return 'Checking';
    case 'up-to-date':
      return 'Up to date';
    case 'available':
      return state.release ? `Version ${state.release.version} available` : 'Update available';
    case 'downloading':
      return downloadingText(state);
    case 'ready':
      return 'Ready to restart';
    case 'failed':
      return state.failure === 'signature'
        ? 'Signature check failed'
        : state.failure === 'interrupted'
          ? 'Download stopped'
          : state.failure === 'install'
            ? 'Install failed'
            : 'Check failed';
    default:
      return 'Not checked yet';
  }
}

export function updateBannerKey(state: UpdaterState): string | null {
  let key: string | null = null;
  const version = state.release?.version;
  if (state.phase === 'available' || state.phase === 'downloading')
    key = version ? `pending:${version}` : null;
  else if (state.phase === 'ready') key = version ? `ready:${version}` : null;
  else if (state.phase === 'failed' && state.manual)
    key = `failed:${state.failure ?? 'unknown'}:${version ?? ''}`;
  if (key === null && state.updated) key = `updated:${state.updated.version}`;
  return key;
}

export type UpdateBannerKind = 'updated' | 'failed' | 'ready' | 'downloading' | 'available';

export function updateBannerKind(state: UpdaterState): UpdateBannerKind | null {
  const key = updateBannerKey(state);
  if (key === null) return null;
  if (key.startsWith('updated:')) return 'updated';
  if (key.startsWith('failed:')) return 'failed';
  if (key.startsWith('ready:')) return 'ready';
  return state.phase === 'downloading' ? 'downloading' : 'available';
}

export function shouldShowUpdateBanner(state: UpdaterState): boolean {
  const key = updateBannerKey(state);
  return key !== null && key !== state.dismissed;
}

// ---- the shell calls ----

export const updaterApi = {
  check: (timeout: number): Promise<Update | null> => pluginCheck({ timeout }),
  restart: (): Promise<unknown> => invoke('update_restart'),
  location: (): Promise<InstallLocation> => invoke<InstallLocation>('install_location'),
  moveToApplications: (): Promise<unknown> => invoke('move_to_applications'),
};

// ---- the page-wide store ----

const updater = createStore<UpdaterState>(initialUpdaterState);
let busy = false;
let kept: Update | null = null;
let scheduled = false;
let versionNoted = false;
let locationPromise: Promise<InstallLocation | null> | null = null;

export const getUpdaterState = updater.get;

export const subscribeUpdater = updater.subscribe;

export function dispatchUpdater(action: UpdaterAction): UpdaterState {
  updater.set((state) => updaterReducer(state, action));
  return updater.get();
}

/** Puts the page's updater back to its first state; for tests. */
export function resetUpdaterForTests(): void {
  updater.set(initialUpdaterState);
  busy = false;
  kept = null;
  scheduled = false;
  versionNoted = false;
  locationPromise = null;
}

const now = () => new Date().toISOString();

export async function checkForUpdate(
  manual: boolean,
  timeout = manual ? 20000 : 10000,
): Promise<UpdaterState> {
  if (!isDesktopApp()) {
    dispatchUpdater({ type: 'check', manual });
    return dispatchUpdater({ type: 'fail', failure: 'unsupported', error: null, now: now() });
  }
  if (busy || !canCheckForUpdate(updater.get())) return updater.get();
  if (dispatchUpdater({ type: 'check', manual }).phase !== 'checking') return updater.get();
  busy = true;
  const earlier = kept;
  kept = null;
  if (earlier) await earlier.close().catch(() => {});
  try {
    const update = await updaterApi.check(timeout);
    if (update) {
      kept = update;
      dispatchUpdater({
        type: 'found',
        release: {
          version: update.version,
          currentVersion: update.currentVersion,
          notes: update.body?.trim() || null,
          date: update.date ?? null,
        },
        now: now(),
      });
    } else {
      dispatchUpdater({ type: 'none', now: now() });
    }
  } catch (e) {
    const text = messageOf(e);
    dispatchUpdater({ type: 'fail', failure: classifyUpdateError(text), error: text, now: now() });
  } finally {
    busy = false;
  }
  return updater.get();
}

export async function downloadAndInstallUpdate(): Promise<UpdaterState> {
  if (!isDesktopApp())
    return dispatchUpdater({ type: 'fail', failure: 'unsupported', error: null, now: now() });
  const ready = () => !busy && canInstallUpdate(updater.get()) && kept !== null;
  if (!ready()) return updater.get();
  const location = await installLocationOnce();
  if (location && !location.canSelfUpdate)
    return dispatchUpdater({ type: 'fail', failure: 'location', error: null, now: now() });
  if (!ready()) return updater.get();
  if (dispatchUpdater({ type: 'download' }).phase !== 'downloading') return updater.get();
  busy = true;
  let finished = false;
  const update = kept as Update;
  try {
    await update.downloadAndInstall((event) => {
      if (event.event === 'Started')
        dispatchUpdater({ type: 'started', total: event.data.contentLength ?? null });
      else if (event.event === 'Progress')
        dispatchUpdater({ type: 'progress', chunk: event.data.chunkLength });
      else if (event.event === 'Finished') finished = true;
    });
    const release = updater.get().release;
    if (release) {
      try {
        localStorage.setItem(
          installedKey,
          JSON.stringify({ version: release.version, notes: release.notes }),
        );
      } catch {
        // The "updated" note then comes without its notes.
      }
    }
    dispatchUpdater({ type: 'ready' });
  } catch (e) {
    const text = messageOf(e);
    const kind = classifyUpdateError(text);
    const failure =
      kind === 'signature' || kind === 'install'
        ? kind
        : !finished && updater.get().received > 0
          ? 'interrupted'
          : kind;
    dispatchUpdater({ type: 'fail', failure, error: text, now: now() });
  } finally {
    busy = false;
  }
  return updater.get();
}

export async function restartToUpdate(): Promise<UpdaterState> {
  if (updater.get().phase !== 'ready') return updater.get();
  try {
    await updaterApi.restart();
  } catch (e) {
    dispatchUpdater({ type: 'fail', failure: 'install', error: messageOf(e), now: now() });
  }
  return updater.get();
}

export const dismissUpdateBanner = (): UpdaterState => dispatchUpdater({ type: 'dismiss' });

export function scheduleUpdateCheck(delay = 4000): void {
  if (scheduled || !isDesktopApp()) return;
  scheduled = true;
  setTimeout(() => void checkForUpdate(false, 10000), delay);
}

/**
 * The updater's start with the page: the automatic check and the running version's note. Called
 * once when the main application loads, so a first run in the full-screen setup (where no banner
 * or Updates section is shown) still checks.
 */
export function startUpdater(): void {
  scheduleUpdateCheck();
  void noteRunningVersionOnce();
}

function readInstalled(): InstalledRecord | null {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(installedKey) ?? 'null');
    if (!value || typeof value !== 'object') return null;
    const { version, notes } = value as Record<string, unknown>;
    if (typeof version !== 'string' || !version) return null;
    return { version, notes: typeof notes === 'string' ? notes : null };
  } catch {
    return null;
  }
}

export async function noteRunningVersionOnce(): Promise<void> {
  if (versionNoted || !isDesktopApp()) return;
  versionNoted = true;
  let running: string;
  try {
    running = await getVersion();
  } catch {
    versionNoted = false;
    return;
  }
  let seen: string | null;
  try {
    seen = localStorage.getItem(seenKey);
  } catch {
    return;
  }
  let record: InstalledRecord | null = null;
  if (running && seen && seen !== running) {
    const installed = readInstalled();
    record = { version: running, notes: installed?.version === running ? installed.notes : null };
  }
  try {
    localStorage.setItem(seenKey, running);
    if (record) localStorage.removeItem(installedKey);
  } catch {
    // Nothing to do: the note may show again next time.
  }
  if (record) dispatchUpdater({ type: 'updated', installed: record });
}

export function installLocationOnce(): Promise<InstallLocation | null> {
  if (!isDesktopApp()) return Promise.resolve(null);
  locationPromise ??= updaterApi.location().then(
    (value) => value ?? null,
    () => null,
  );
  return locationPromise;
}

export async function moveAppToApplications(): Promise<void> {
  try {
    await updaterApi.moveToApplications();
  } catch (e) {
    throw new Error(messageOf(e), { cause: e });
  }
}
