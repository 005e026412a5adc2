import { SegmentedControl } from '../ui/segmented';
import { SettingsRow, SettingsSectionCard, SkeletonRow } from '../ui/settingsControls';
import { writeSetting } from './settings';
import { useSettingChange } from '../ui/settingsToast';
import { useSettingsRead } from './useSettingsRead';
import { words } from '../platform/words';

export const audioKeepChoices = [
  { value: '14', label: '14 days' },
  { value: '30', label: '30 days' },
  { value: 'always', label: 'Always' },
  { value: '0', label: "Don't keep" },
] as const;

export type AudioKeep = (typeof audioKeepChoices)[number]['value'];

export function normaliseAudioKeep(value: unknown): AudioKeep {
  return audioKeepChoices.find((c) => c.value === value)?.value ?? '14';
}

export function audioKeepToast(value: AudioKeep): string {
  if (value === '0') return 'Recording audio will not be kept';
  if (value === 'always') return 'Recording audio is kept for good';
  return `Recording audio kept for ${value} days`;
}

export function RecordingsSettings() {
  const [keep, setKeep] = useSettingsRead<AudioKeep>((s) => normaliseAudioKeep(s.recordingAudioDays), '14');
  const change = useSettingChange();
  return (
    <SettingsSectionCard title="Recordings">
      {keep === null ? (
        <SkeletonRow />
      ) : (
        <SettingsRow
          label="Keep the audio for"
          description={`Transcripts are kept. Audio stays on ${words.thisComputer} and never leaves it.`}
          control={
            <SegmentedControl
              label="Keep the audio for"
              value={keep}
              options={audioKeepChoices}
              onChange={(to) =>
                void change({
                  from: keep,
                  to,
                  show: setKeep,
                  store: (v) => writeSetting('recordingAudioDays', v),
                  message: audioKeepToast,
                })
              }
            />
          }
        />
      )}
    </SettingsSectionCard>
  );
}
