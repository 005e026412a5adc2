import { useEffect } from 'react';
import type { AreaDescriptor } from '../shell/features';
import { ensureVoice, removeVoice, useVoiceStatus, type VoicePackState } from './pack';
import { readVoicePrefs, saveVoicePrefs, voices } from './voices';

/**
 * The pack's state for the voice panel of Settings. Opened before anything has looked at the pack
 * (no units yet, so the frame's start-up fetch has not run), the panel settles it itself: it would
 * otherwise say "Checking." for good.
 */
export function useSettledVoiceStatus(): VoicePackState {
  const status = useVoiceStatus();
  const unknown = status.state === 'unknown';
  useEffect(() => {
    if (unknown) ensureVoice().catch(() => {});
  }, [unknown]);
  return status;
}

/**
 * Vessa's voice: its pack, fetched in the background by the frame and shown in Settings, and the
 * student's voice and speed. Areas that speak use the player of this area directly.
 */
export const voiceFeature: AreaDescriptor = {
  id: 'voice',
  slots: {
    ensureVoice,
    useVoiceStatus: useSettledVoiceStatus,
    voices,
    readVoicePrefs,
    saveVoicePrefs,
    removeVoice,
  },
};
