// The frame's components without output: its own, and each area's that it lends the frame.
import { useEffect } from 'react';
import { isDesktopApp } from '../../bridge';
import { useRegistry, useSlot } from '../registry';
import { RedirectToClassNow } from '../RedirectToClassNow';
import { useStudyView } from '../studyView';

let voiceChecked = false;

/** Fetches the voice in the background once the desktop app knows the student's units. */
function EnsureVoiceOnce() {
  const { units } = useStudyView();
  const ensureVoice = useSlot('ensureVoice');
  useEffect(() => {
    if (voiceChecked || !ensureVoice || !isDesktopApp() || units.length === 0) return;
    voiceChecked = true;
    ensureVoice().catch(() => {});
  }, [units.length, ensureVoice]);
  return null;
}

export function ShellBackground() {
  const { areas } = useRegistry();
  return (
    <>
      <RedirectToClassNow />
      <EnsureVoiceOnce />
      {areas
        .flatMap((a) => a.frameBackground ?? [])
        .map((C, i) => (
          <C key={i} />
        ))}
    </>
  );
}
