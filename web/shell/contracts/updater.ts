// What the updater lends the Updates section of Settings.
import type { ComponentType } from 'react';

export type UpdateFailure =
  | 'unsupported'
  | 'unconfigured'
  | 'unreachable'
  | 'manifest'
  | 'signature'
  | 'interrupted'
  | 'location'
  | 'install'
  | 'unknown';

export interface UpdaterStateView {
  phase: 'idle' | 'checking' | 'up-to-date' | 'available' | 'downloading' | 'ready' | 'failed';
  release: { version: string; currentVersion: string; notes: string | null; date: string | null } | null;
  failure: UpdateFailure | null;
  error: string | null;
}

export interface InstallLocationView {
  kind: string;
  canSelfUpdate: boolean;
}

export interface UpdateNotice {
  title: string;
  body: string;
  loud: boolean;
}

export interface UpdaterSlot {
  useUpdater: () => {
    state: UpdaterStateView;
    check: (manual?: boolean) => unknown;
    download: () => unknown;
    restart: () => unknown;
  };
  useInstallLocation: () => InstallLocationView | null;
  canCheckForUpdate: (state: UpdaterStateView) => boolean;
  canInstallUpdate: (state: UpdaterStateView) => boolean;
  isUpdateReady: (state: UpdaterStateView) => boolean;
  updatePhaseLabel: (state: UpdaterStateView) => string;
  updateNotice: (failure: UpdateFailure, error: string | null) => UpdateNotice;
  installLocationNotice: (kind: string) => string;
  dragToApplicationsHint: (error: string) => string;
  UpdateProgress: ComponentType<{ state: UpdaterStateView; className?: string }>;
  ReleaseNotes: ComponentType<{ notes: string; className?: string }>;
  MoveToApplicationsButton: ComponentType<{ onError: (message?: string) => void }>;
}
