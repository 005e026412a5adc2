// The top bar's assistant button: the avatar, its working state, and the occasional quip.
import { useEffect, useRef, useState, type RefObject } from 'react';
import { keyHint } from '../../platform/keys';
import { mayQuip, quipCheckMs, quipFadeMs, quipShowMs, takeQuip } from './quips';
import { VessaAvatar } from './VessaAvatar';

export interface VessaButtonViewProps {
  open: boolean;
  onToggle: (anchor: HTMLElement | null) => void;
  onPage: boolean;
  /** On the Vessa page the button focuses the page's text box instead. */
  onFocusPage?: () => void;
  pending: boolean;
  noAi: boolean;
  tourShowing?: boolean;
  firstName?: string | null;
  week?: number | null;
  ref?: RefObject<HTMLButtonElement | null>;
  /** The clock, for tests. */
  now?: () => number;
}

/** Says a quip when the moment allows: checked every 30 seconds, shown for 5 seconds. */
function useQuip(
  busy: boolean,
  moment: { firstName: string | null; week: number | null },
  now: () => number,
) {
  const shownAt = useRef(now());
  const lastQuip = useRef<number | null>(null);
  const lastKey = useRef<number | null>(null);
  const [quip, setQuip] = useState<{ text: string; leaving: boolean } | null>(null);
  const momentRef = useRef(moment);
  const busyRef = useRef(busy);
  useEffect(() => {
    momentRef.current = moment;
    busyRef.current = busy;
  });

  useEffect(() => {
    const onKey = () => (lastKey.current = now());
    window.addEventListener('keydown', onKey, true);
    const timer = setInterval(() => {
      const t = now();
      const gate = {
        visible: document.visibilityState !== 'hidden',
        busy: busyRef.current,
        sinceShown: t - shownAt.current,
        sinceQuip: lastQuip.current === null ? null : t - lastQuip.current,
        sinceKey: lastKey.current === null ? null : t - lastKey.current,
      };
      if (!mayQuip(gate)) return;
      const text = takeQuip({ now: new Date(t), ...momentRef.current });
      if (!text) return;
      lastQuip.current = t;
      setQuip({ text, leaving: false });
    }, quipCheckMs);
    return () => {
      clearInterval(timer);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [now]);

  useEffect(() => {
    if (!quip || quip.leaving) return;
    const timer = setTimeout(() => setQuip({ ...quip, leaving: true }), busy ? 0 : quipShowMs);
    return () => clearTimeout(timer);
  }, [quip, busy]);
  useEffect(() => {
    if (!quip?.leaving) return;
    const timer = setTimeout(() => setQuip(null), quipFadeMs);
    return () => clearTimeout(timer);
  }, [quip]);

  return [quip, () => quip && setQuip({ ...quip, leaving: true })] as const;
}

export function VessaButton({
  open,
  onToggle,
  onPage,
  onFocusPage,
  pending,
  noAi,
  tourShowing = false,
  firstName = null,
  week = null,
  ref,
  now = Date.now,
}: VessaButtonViewProps) {
  const own = useRef<HTMLButtonElement | null>(null);
  const busy = noAi || pending || open || onPage || tourShowing;
  const [quip, dismiss] = useQuip(busy, { firstName, week }, now);
  if (noAi) return null;
  const hint = keyHint('Mod+J');
  return (
    <span className="relative inline-flex">
      <button
        ref={(el) => {
          own.current = el;
          if (ref) ref.current = el;
        }}
        type="button"
        aria-label="Ask Vessa"
        aria-controls="agent-panel"
        aria-expanded={open}
        title={pending ? `Vessa is working. Ask Vessa (${hint})` : `Ask Vessa (${hint})`}
        className="inline-flex size-10 items-center justify-center rounded-full hover:bg-muted"
        onClick={() => (onPage && onFocusPage ? onFocusPage() : onToggle(own.current))}
      >
        <VessaAvatar state={pending ? 'thinking' : open || onPage ? 'listening' : 'idle'} />
        {pending && <span className="sr-only">Vessa is working</span>}
      </button>
      {quip && (
        <button
          type="button"
          className="vessa-quip absolute top-1/2 left-full z-50 ml-2 -translate-y-1/2 rounded-xl bg-popover px-3 py-1.5 text-sm whitespace-nowrap shadow-md"
          data-leaving={quip.leaving || undefined}
          onClick={dismiss}
        >
          {quip.text}
        </button>
      )}
    </span>
  );
}
