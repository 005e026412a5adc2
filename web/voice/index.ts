// Vessa's voice for every area that speaks: one player class, the pack's state and the student's
// voice preferences. Areas import it from here; Settings reaches it through the voice slots.
export { voiceSentences, voiceStatus, voiceUnload, SAMPLE_RATE, type VoiceStatus } from './commands';
export {
  ensureVoice,
  refreshVoiceStatus,
  removeVoice,
  useVoiceStatus,
  voicePackState,
  type VoicePackState,
} from './pack';
export { speak, type SpeakOptions, type VoiceStream } from './player';
export { playerText, speakableText } from './text';
export {
  readVoicePrefs,
  saveVoicePrefs,
  voices,
  VOICE_CHANGED,
  type VoiceInfo,
  type VoicePrefs,
} from './voices';
