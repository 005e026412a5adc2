// The voice pack as this window sees it. The main window fetches the pack when it is missing;
// other windows only look. Each window keeps its own state, while the student's removal of the
// pack is remembered in local storage, which every window of the app shares.
import { Channel, isDesktopApp, invoke } from '../bridge';
import { messageOf } from '../lib/errorText';
import { readLocal, removeLocal, writeLocal } from '../lib/storage';
import { createStore, useStore } from '../lib/store';
import { voiceStatus } from './commands';
import { announceVoiceChange } from './voices';

export type VoicePackState =
  | { state: 'unknown' }
  | { state: 'missing'; reason: 'browser' | 'removed' | 'waiting' }
  | { state: 'downloading'; progress: number }
  | { state: 'ready' }
  | { state: 'error'; message: string };

export type DownloadEvent = { kind: 'progress'; received: number; total: number } | { kind: 'done' };

export const VOICE_REMOVED_KEY = 'lumora-voice-removed';

export const voicePackState = createStore<VoicePackState>({ state: 'unknown' });

export function useVoiceStatus(): VoicePackState {
  return useStore(voicePackState);
}

const isRemoved = () => readLocal(VOICE_REMOVED_KEY) === '1';

let running: Promise<void> | null = null;

/**
 * Settles the pack: ready when it is there, else fetched now, unless the student removed it and
 * this is not their own request to get it again (`force`). One run at a time; a call during a run
 * shares it.
 */
export function ensureVoice(force = false): Promise<void> {
  if (!running) {
    running = settle(force).finally(() => {
      running = null;
    });
  }
  return running;
}

async function settle(force: boolean): Promise<void> {
  if (!isDesktopApp()) {
    voicePackState.set({ state: 'missing', reason: 'browser' });
    return;
  }
  try {
    if ((await voiceStatus()).ready) {
      voicePackState.set({ state: 'ready' });
      return;
    }
  } catch (e) {
    voicePackState.set({ state: 'error', message: messageOf(e) });
    return;
  }
  if (isRemoved() && !force) {
    voicePackState.set({ state: 'missing', reason: 'removed' });
    return;
  }
  removeLocal(VOICE_REMOVED_KEY);
  voicePackState.set({ state: 'downloading', progress: 0 });
  const channel = new Channel<DownloadEvent>((event) => {
    if (event.kind !== 'progress') return;
    const progress = event.total > 0 ? Math.min(1, event.received / event.total) : 0;
    voicePackState.set({ state: 'downloading', progress });
  });
  try {
    await invoke('voice_download', { onEvent: channel });
  } catch (e) {
    voicePackState.set({ state: 'error', message: messageOf(e) });
    return;
  } finally {
    channel.close();
  }
  voicePackState.set({ state: 'ready' });
  announceVoiceChange();
}

/** Looks at the pack without fetching it, for windows that leave the download to the main one. */
export async function refreshVoiceStatus(): Promise<void> {
  if (!isDesktopApp()) {
    voicePackState.set({ state: 'missing', reason: 'browser' });
    return;
  }
  try {
    const { ready } = await voiceStatus();
    voicePackState.set(ready ? { state: 'ready' } : { state: 'missing', reason: 'waiting' });
  } catch (e) {
    voicePackState.set({ state: 'error', message: messageOf(e) });
  }
}

/** Deletes the pack; a failure reaches the caller and changes nothing. */
export async function removeVoice(): Promise<void> {
  await invoke('voice_remove');
  writeLocal(VOICE_REMOVED_KEY, '1');
  voicePackState.set({ state: 'missing', reason: 'removed' });
  announceVoiceChange();
}
