// What the read-aloud voice lends: the background check that fetches the voice pack, and what the
// voice panel of Settings shows and changes.
export type VoiceState =
  | { state: 'unknown' }
  | { state: 'ready' }
  | { state: 'downloading'; progress: number }
  | { state: 'missing'; reason?: 'browser' | 'removed' | 'waiting' }
  | { state: 'error'; message: string };

export interface VoicePrefs {
  voice: string;
  speed: number;
}

export interface VoiceSlots {
  ensureVoice?: (force?: boolean) => Promise<unknown>;
  useVoiceStatus?: () => VoiceState;
  voices?: readonly { id: string; name: string }[];
  readVoicePrefs?: () => VoicePrefs;
  saveVoicePrefs?: (prefs: VoicePrefs) => void;
  removeVoice?: () => Promise<void>;
}
