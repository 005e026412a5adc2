// A line that types out what Vessa is doing, phrase after phrase, while an answer is on its way.
import { useEffect, useMemo, useState } from 'react';
import { useMotionAllowed } from '../../ui/media';
import { ellipsisDelay, holdMs, leaveMs, thinkingOrder, typingDelay, type ThinkingKind } from './thinking';

export function ThinkingLines({
  kind = 'ask',
  first,
  random,
  className,
}: {
  kind?: ThinkingKind;
  first?: string | null;
  /** The shuffle's source of randomness; a test gives a fixed one. */
  random?: () => number;
  className?: string;
}) {
  const motion = useMotionAllowed();
  const phrases = useMemo(() => thinkingOrder(kind, first, random), [kind, first, random]);
  const [at, setAt] = useState({ phrase: 0, typed: 0, leaving: false });
  const phrase = phrases[at.phrase % phrases.length];

  useEffect(() => {
    if (!motion) return;
    let wait: number;
    let next: typeof at;
    if (at.leaving) {
      wait = leaveMs;
      next = { phrase: (at.phrase + 1) % phrases.length, typed: 0, leaving: false };
    } else if (at.typed < phrase.length) {
      wait = typingDelay(phrase, at.typed);
      next = { ...at, typed: at.typed + 1 };
    } else if (at.typed === phrase.length) {
      wait = ellipsisDelay;
      next = { ...at, typed: at.typed + 1 };
    } else {
      wait = holdMs;
      next = { ...at, leaving: true };
    }
    const timer = setTimeout(() => setAt(next), wait);
    return () => clearTimeout(timer);
  }, [at, motion, phrase, phrases.length]);

  const shown = !motion
    ? `${phrases[0]}…`
    : phrase.slice(0, at.typed) + (at.typed > phrase.length ? '…' : '');
  return (
    <span className={['relative inline-block', className].filter(Boolean).join(' ')}>
      <span className="sr-only">{`${phrases[0]}…`}</span>
      <span aria-hidden="true" className="thinking-line inline-block" data-leaving={at.leaving || undefined}>
        {shown}
      </span>
    </span>
  );
}
