// The home of an empty chat: the avatar, a greeting and the box with its starters.
import type { ReactNode } from 'react';
import { paths } from '../../shell/paths';
import { Button } from '../../ui/button';
import { VessaAvatar } from '../avatar/VessaAvatar';

export const mistakesText =
  'Vessa can make mistakes. Check important details against Canvas and your unit outline.';

export function timeGreeting(now: Date, firstName: string | null): string {
  const h = now.getHours();
  const greeting = h < 12 ? 'Good morning' : h < 17 ? 'Good afternoon' : 'Good evening';
  return firstName ? `${greeting}, ${firstName}.` : `${greeting}.`;
}

export interface ChatHomeProps {
  live: boolean;
  /** On the Vessa page; else the panel. */
  onPage: boolean;
  firstName: string | null;
  now?: Date;
  /** Starts a spoken conversation, when one can start. */
  onTalk?: () => void;
  platformLive: boolean;
  noteCount: number | null;
  noAiCount: number;
  navigate: (path: string) => void;
  /** The box with its starters. */
  children?: ReactNode;
}

export function ChatHome({
  live,
  onPage,
  firstName,
  now = new Date(),
  onTalk,
  platformLive,
  noteCount,
  noAiCount,
  navigate,
  children,
}: ChatHomeProps) {
  if (!live)
    return (
      <div className="flex flex-col items-center gap-2 py-10 text-center">
        <p className="font-medium">Vessa is not set up yet</p>
        <p className="text-sm text-muted-foreground">
          Add your own AI key in Settings to ask about your units and notes.
        </p>
        <Button size="sm" variant="outline" onClick={() => navigate(paths.settings('ai'))}>
          Open settings
        </Button>
      </div>
    );
  const facts = [
    platformLive ? 'Reads your Canvas units' : null,
    noteCount !== null ? `${noteCount} notes in your folder` : null,
    noAiCount === 1 ? '1 no-AI assessment respected' : `${noAiCount} no-AI assessments respected`,
  ].filter(Boolean) as string[];
  const avatar = <VessaAvatar size={64} />;
  return (
    <div className="group flex flex-col items-center gap-3 py-8 text-center">
      {onTalk ? (
        <button type="button" aria-label="Talk to Vessa" title="Talk to Vessa out loud" onClick={onTalk}>
          {avatar}
        </button>
      ) : (
        avatar
      )}
      {onPage ? (
        <>
          <p className="text-muted-foreground">{firstName ? `Hi, ${firstName}` : 'Hi'}</p>
          <h2 className="text-xl font-semibold">What are you working on?</h2>
        </>
      ) : (
        <h2 className="text-lg font-semibold">{timeGreeting(now, firstName)}</h2>
      )}
      {children}
      <p className="text-xs text-muted-foreground">{mistakesText}</p>
      <ul className="flex gap-3 text-xs text-muted-foreground opacity-0 transition-opacity group-hover:opacity-100">
        {facts.map((f) => (
          <li key={f}>{f}</li>
        ))}
      </ul>
    </div>
  );
}
