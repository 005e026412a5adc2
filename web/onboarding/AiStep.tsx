// The setup wizard's AI step: the AI panel in its wizard form, with its own or no key.
import { useState, type ReactNode } from 'react';
import { AiSettings } from '../settings/AiSettings';
import { useZazOptional } from '../study/data/ZazProvider';

export interface AiStepProps {
  /** Whether the live status had an active AI key when the step opened. */
  liveAi: boolean;
  /** The step's footer, told whether AI is set up. */
  footer: (connected: boolean) => ReactNode;
}

export function AiStep({ liveAi, footer }: AiStepProps) {
  const [route, setRoute] = useState<'own_key' | 'none' | null>(null);
  const zaz = useZazOptional();
  // Before the panel reports, the app data or the live status knows whether a key works.
  const connected = route ? route === 'own_key' : liveAi || zaz?.live.ai === true;
  return (
    <>
      <h1 className="type-title text-ink">Set up AI</h1>
      <p className="mt-2 max-w-[62ch] text-md text-ink-2">
        Vessa answers questions about your units, files and notes, and nothing goes to an AI until you press
        something. Use your own key, or carry on without AI: everything else works either way.
      </p>
      <div className="mt-6">
        <AiSettings variant="wizard" onRouteChange={setRoute} />
      </div>
      {footer(connected)}
    </>
  );
}
