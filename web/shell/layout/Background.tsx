// The shell's components without output, each present only when its area is.
import { useEffect } from 'react';
import { isDesktopApp } from '../../bridge';
import { assistant } from '../pieces/assistant';
import { onboarding } from '../pieces/onboarding';
import { sessions } from '../pieces/sessions';
import { settings } from '../pieces/settings';
import { voice } from '../pieces/voice';
import { RedirectToClassNow } from '../RedirectToClassNow';
import { useStudyView } from '../studyView';

let voiceChecked = false;

/** Fetches the voice in the background once the desktop app knows the student's units. */
function EnsureVoiceOnce() {
  const { units } = useStudyView();
  useEffect(() => {
    if (voiceChecked || !voice.ensureVoice || !isDesktopApp() || units.length === 0) return;
    voiceChecked = true;
    voice.ensureVoice().catch(() => {});
  }, [units.length]);
  return null;
}

export function ShellBackground() {
  const { ApplyIncognitoDefault } = assistant;
  const { WidgetFileWriter } = settings;
  const { ClassAutoStart } = sessions;
  const { WelcomeTour } = onboarding;
  return (
    <>
      {ApplyIncognitoDefault ? <ApplyIncognitoDefault /> : null}
      <RedirectToClassNow />
      {WidgetFileWriter ? <WidgetFileWriter /> : null}
      <EnsureVoiceOnce />
      {ClassAutoStart ? <ClassAutoStart /> : null}
      {WelcomeTour ? <WelcomeTour /> : null}
    </>
  );
}
