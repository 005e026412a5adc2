// The views every spoken mode shares: the avatar with its status, the round call button,
// captions, the notices about the voice and the microphone, the privacy line and the turn list.
import { Mic, Square } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { VessaAvatar } from '../../assistant/avatar/VessaAvatar';
import { activeProvider, providerCompanies } from '../../assistant/providers';
import { isDesktopApp } from '../../bridge/ipc';
import { words } from '../../platform/words';
import { PageLink } from '../../shell/PageLink';
import { paths } from '../../shell/paths';
import { cn } from '../../ui/cn';
import { useVoiceStatus } from '../../voice';
import type { Availability } from '../dictation';
import type { CallPhase } from './spokenChat';
import { micDeniedText } from './texts';
import type { Turn } from './transcript';
import { verdictText } from './turnTags';

export const voicePackMb = 340;

export function TalkAvatar({
  phase,
  level,
  onInterrupt,
  writing = false,
}: {
  phase: CallPhase;
  level: number;
  onInterrupt?: () => void;
  writing?: boolean;
}) {
  const state = phase === 'thinking' ? 'thinking' : phase === 'listening' ? 'listening' : 'idle';
  const face = (
    <span style={{ display: 'inline-block', transform: `scale(${1 + 0.07 * Math.min(level, 1)})` }}>
      <VessaAvatar state={state} size={112} />
    </span>
  );
  const cuttable = (phase === 'speaking' || (phase === 'thinking' && writing)) && onInterrupt;
  const status =
    phase === 'listening' ? (
      <>
        <span aria-hidden className="inline-block size-2 animate-pulse rounded-full bg-action" /> Listening
      </>
    ) : phase === 'thinking' ? (
      writing ? (
        'Answering'
      ) : (
        'Thinking'
      )
    ) : phase === 'speaking' ? (
      'Speaking'
    ) : null;
  return (
    <div className="flex flex-col items-center gap-2">
      {cuttable ? (
        <button type="button" title="Interrupt Vessa" aria-label="Interrupt Vessa" onClick={onInterrupt}>
          {face}
        </button>
      ) : (
        face
      )}
      <p aria-live="polite" className="text-sm text-ink-2">
        {status}
      </p>
    </div>
  );
}

export function CallButton({
  live,
  onPress,
  disabled = false,
  label = 'Start talking',
}: {
  live: boolean;
  onPress: () => void;
  disabled?: boolean;
  label?: string;
}) {
  const text = live ? 'End' : label;
  return (
    <button
      type="button"
      aria-label={text}
      disabled={disabled}
      onClick={onPress}
      className={cn(
        'inline-flex size-16 flex-col items-center justify-center rounded-full text-xs font-semibold text-white disabled:opacity-50',
        live ? 'bg-warning' : 'bg-action',
      )}
    >
      {live ? <Square className="size-5" aria-hidden /> : <Mic className="size-5" aria-hidden />}
      <span>{text}</span>
    </button>
  );
}

export function TalkCaption({
  phase,
  sentence,
  turns,
  heard,
  reply,
}: {
  phase: CallPhase;
  sentence: string;
  turns: readonly Turn[];
  heard: string;
  reply: string;
}) {
  const lastVessa = [...turns].reverse().find((t) => t.who === 'vessa')?.text ?? '';
  const line = reply || (phase === 'speaking' && sentence) || lastVessa;
  return (
    <div className="flex flex-col gap-1 text-center">
      {line && <p className="text-md">{line}</p>}
      {phase === 'listening' && <p className="text-sm text-ink-2">{heard || 'Your turn. Take your time.'}</p>}
    </div>
  );
}

export function VoiceNotice() {
  const pack = useVoiceStatus();
  let body: ReactNode = null;
  if (!isDesktopApp()) body = words.voiceInApp;
  else if (pack.state === 'downloading') {
    body = `Vessa's voice is downloading (${Math.round(pack.progress * 100)}% of ${voicePackMb} MB). Until it's in, Vessa's replies show as text.`;
  } else if (pack.state === 'missing' && pack.reason === 'removed') {
    body = (
      <>
        Vessa&apos;s voice is off. Get it back in{' '}
        <PageLink to={paths.settings('general')} plain>
          Settings
        </PageLink>
        ; until then, replies show as text.
      </>
    );
  } else if (pack.state === 'error') {
    body = `Vessa's voice couldn't download (${pack.message}). It tries again next time Lumora opens; replies show as text until then.`;
  }
  return body ? <p className="text-sm text-ink-2">{body}</p> : null;
}

export function PrivacyLine({
  sent,
  purpose = "to write Vessa's replies",
}: {
  sent: string;
  purpose?: string;
}) {
  const company = providerCompanies[activeProvider() ?? 'anthropic'];
  return (
    <p className="text-xs text-ink-3">
      Vessa hears you on {words.thisComputer}. {sent} go to {company} {purpose}; audio never leaves{' '}
      {words.theComputer}.{' '}
      <PageLink to={paths.settings('privacy')} plain>
        Privacy
      </PageLink>
    </p>
  );
}

/** The last problem of a spoken mode, announced when it appears. */
export function AlertLine({ text }: { text: string | null | undefined }) {
  return text ? (
    <p role="alert" className="text-sm text-danger">
      {text}
    </p>
  ) : null;
}

export function micNoticeText(availability: Availability | null): string | null {
  switch (availability) {
    case null:
    case 'available':
    case 'permission_undetermined':
      return null;
    case 'permission_denied':
      return micDeniedText;
    case 'on_device_unavailable':
      return words.talkNoRecogniser;
    case 'restricted':
      return words.micRestricted;
    case 'not_supported':
      return words.talkNeedsApp;
    default:
      return '';
  }
}

export function MicNotice({ availability }: { availability: Availability | null }) {
  const text = micNoticeText(availability);
  if (text === null) return null;
  // A standing notice, not an alert: it is there before anything was pressed.
  return <p className="text-sm text-warning">{text}</p>;
}

export function TurnList({
  turns,
  extra,
}: {
  turns: readonly Turn[];
  extra?: (turn: Turn, i: number) => ReactNode;
}) {
  const end = useRef<HTMLLIElement | null>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [turns.length]);
  return (
    <ol className="flex max-h-72 flex-col gap-2 overflow-y-auto text-sm">
      {turns.map((turn, i) => (
        <li key={i} ref={i === turns.length - 1 ? end : undefined}>
          <strong>{turn.who === 'vessa' ? 'Vessa' : 'You'}</strong>
          {turn.verdict ? ` · ${verdictText(turn.verdict)}` : ''}: {turn.text}
          {extra?.(turn, i)}
        </li>
      ))}
    </ol>
  );
}
