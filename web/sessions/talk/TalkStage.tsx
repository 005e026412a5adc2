// The hands-free conversation's views for a host: the button that starts it and the live stage.
import { Mic } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { VessaAvatar } from '../../assistant/avatar/VessaAvatar';
import { words } from '../../platform/words';
import { Button } from '../../ui/button';
import type { Talk } from './hooks';

const usable = (a: Talk['availability']) =>
  a === null || a === 'available' || a === 'permission_undetermined';

export function TalkButton({ talk, recording = false }: { talk: Talk; recording?: boolean }) {
  const title = recording
    ? 'Vessa is recording. Stop the recording to talk.'
    : !usable(talk.availability)
      ? words.micUnavailable
      : 'Talk with Vessa out loud. Talk over Vessa to cut in.';
  return (
    <Button
      variant="ghost"
      size="sm"
      title={title}
      disabled={recording || !usable(talk.availability)}
      onClick={() => void talk.start()}
    >
      <Mic aria-hidden />
      Speak
    </Button>
  );
}

export function TalkStage({
  talk,
  compact = false,
  visual,
  onOpen,
}: {
  talk: Talk;
  compact?: boolean;
  visual?: ReactNode;
  onOpen?: () => void;
}) {
  const box = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (box.current) box.current.scrollTop = box.current.scrollHeight;
  }, [talk.reply]);
  const size = visual ? 60 : compact ? 64 : 104;
  const state = talk.phase === 'thinking' ? 'thinking' : talk.phase === 'listening' ? 'listening' : 'idle';
  const face = (
    <span style={{ display: 'inline-block', transform: `scale(${1 + 0.08 * Math.min(talk.level, 1)})` }}>
      <VessaAvatar state={state} size={size} />
    </span>
  );
  const status =
    talk.phase === 'thinking'
      ? talk.reply
        ? 'Answering'
        : 'Thinking'
      : talk.phase === 'listening'
        ? 'Listening'
        : talk.phase === 'speaking'
          ? 'Talk to cut in'
          : '';
  return (
    <div className="flex flex-col items-center gap-3">
      {talk.phase === 'speaking' ? (
        <button type="button" title="Cut Vessa off" aria-label="Cut Vessa off" onClick={talk.interrupt}>
          {face}
        </button>
      ) : (
        face
      )}
      <p aria-live="polite" className="text-sm text-ink-2">
        {status}
      </p>
      {talk.reply && talk.phase !== 'listening' ? (
        <div ref={box} className="max-h-48 overflow-y-auto text-md">
          {talk.reply}
        </div>
      ) : (
        talk.sentence && <p className="text-md">{talk.sentence}</p>
      )}
      {talk.phase === 'listening' && talk.reply && (
        <p className="line-clamp-3 text-sm text-ink-3">{talk.reply}</p>
      )}
      {talk.phase !== 'speaking' && (
        <p className="text-sm">{talk.heard || (talk.phase === 'listening' ? 'Go ahead.' : '')}</p>
      )}
      {talk.error && (
        <p role="alert" className="text-sm text-danger">
          {talk.error}
        </p>
      )}
      {visual}
      {onOpen && talk.made && (
        <p className="text-sm">
          Vessa put {talk.made} up in Lumora.{' '}
          <Button variant="link" onClick={onOpen}>
            Open
          </Button>
        </p>
      )}
      <Button variant="secondary" onClick={talk.end}>
        End
      </Button>
    </div>
  );
}
