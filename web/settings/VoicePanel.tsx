// Vessa's voice in the General section: whether the voice is on this Mac, and which voice and
// speed she reads with.

import { useState } from 'react';
import type { VoicePrefs, VoiceState } from '../shell/contracts/voice';
import { useSlots } from '../shell/registry';
import { Button } from '../ui/button';
import { messageOf } from '../lib/errorText';
import { words } from '../platform/words';

export const speedRange = { min: 0.8, max: 1.3, step: 0.05 } as const;

/** A stored speed held to what the slider offers. */
export function clampSpeed(speed: number): number {
  if (!Number.isFinite(speed)) return 1;
  return Number(Math.min(speedRange.max, Math.max(speedRange.min, speed)).toFixed(2));
}

export function voiceStatusLine(status: VoiceState): string {
  switch (status.state) {
    case 'ready':
      return `On ${words.thisComputer} and ready.`;
    case 'downloading':
      return `Downloading, ${Math.round(status.progress * 100)}% of 340 MB.`;
    case 'missing':
      if (status.reason === 'removed') return "Removed. Vessa's replies show as text.";
      if (status.reason === 'browser') return `Vessa speaks in the ${words.desktopApp}.`;
      return 'Checking.';
    case 'error':
      return `Couldn't download (${status.message}). It tries again next time Lumora opens.`;
    default:
      return 'Checking.';
  }
}

function Panel({ useVoiceStatus }: { useVoiceStatus: () => VoiceState }) {
  const status = useVoiceStatus();
  const voice = useSlots();
  const [prefs, setPrefs] = useState<VoicePrefs>(() => {
    const stored = voice.readVoicePrefs?.() ?? { voice: 'vessa', speed: 1 };
    return { ...stored, speed: clampSpeed(stored.speed) };
  });
  const [removeError, setRemoveError] = useState<string | null>(null);
  const [removing, setRemoving] = useState(false);

  const change = (next: VoicePrefs) => {
    setPrefs(next);
    voice.saveVoicePrefs?.(next);
  };

  const remove = async () => {
    setRemoveError(null);
    setRemoving(true);
    try {
      await voice.removeVoice?.();
    } catch (e) {
      setRemoveError(messageOf(e));
    } finally {
      setRemoving(false);
    }
  };

  const again = status.state === 'error' || (status.state === 'missing' && status.reason === 'removed');
  return (
    <div data-slot="voice-panel" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <p role="status" className="flex-1 text-sm text-ink-2">
          {voiceStatusLine(status)}
        </p>
        {status.state === 'ready' ? (
          <Button variant="outline" size="sm" disabled={removing} onClick={() => void remove()}>
            Remove (340 MB)
          </Button>
        ) : null}
        {again ? (
          <Button variant="outline" size="sm" onClick={() => void voice.ensureVoice?.(true)?.catch(() => {})}>
            Get it again
          </Button>
        ) : null}
      </div>
      {status.state === 'downloading' ? (
        <div aria-hidden="true" className="h-px w-full bg-line">
          <div className="h-px bg-action" style={{ width: `${Math.round(status.progress * 100)}%` }} />
        </div>
      ) : null}
      {removeError ? (
        <p role="alert" className="text-sm text-warn">
          {removeError}
        </p>
      ) : null}
      <div className="flex flex-wrap items-center gap-x-6 gap-y-3">
        <label className="flex items-center gap-2 text-sm text-ink-2">
          Voice
          <select
            value={prefs.voice}
            onChange={(e) => change({ ...prefs, voice: e.target.value })}
            className="h-8 rounded-md bg-surface-2 px-2 text-md text-ink"
          >
            {(voice.voices ?? []).map((v) => (
              <option key={v.id} value={v.id}>
                {v.name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex items-center gap-2 text-sm text-ink-2">
          Speed
          <input
            type="range"
            min={speedRange.min}
            max={speedRange.max}
            step={speedRange.step}
            value={prefs.speed}
            aria-valuetext={`${prefs.speed} times`}
            onChange={(e) => change({ ...prefs, speed: clampSpeed(Number(e.target.value)) })}
          />
          <span className="num w-12 text-ink">{prefs.speed.toFixed(2)}×</span>
        </label>
      </div>
      <p className="text-sm text-ink-3">
        Vessa&apos;s voice is Kokoro, an open voice model that runs on {words.thisComputer}. It downloads
        once, by itself, and is checked before it is kept. Nothing Vessa says, and nothing you say, leaves{' '}
        {words.theComputer} to make or hear it.
      </p>
    </div>
  );
}

/** Nothing until the voice is built into the page: there is no status to show without it. */
export function VoicePanel() {
  const { useVoiceStatus } = useSlots();
  return useVoiceStatus ? <Panel useVoiceStatus={useVoiceStatus} /> : null;
}
