import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { VessaAvatar } from '../assistant/avatar/VessaAvatar';
import { cn } from '../ui/cn';
import { onNudge, orbDrag, orbDrop, popoverToggle } from './bridge';
import { useEvent } from './useEvent';

export type GlyphState = 'breathing' | 'nudge' | 'working' | 'searching';

export const nudgeMs = 2400;
const dragThreshold = 4;

export function OrbGlyph({ state = 'breathing', size = 56 }: { state?: GlyphState; size?: number }) {
  const avatar = state === 'working' || state === 'searching' ? 'thinking' : 'idle';
  const nudging = state === 'nudge';
  // A new element for each nudge restarts the pulse.
  return (
    <span
      key={nudging ? 'nudge' : 'rest'}
      data-vessa-companion={avatar}
      data-glyph={state}
      className={cn('inline-flex shrink-0 items-center justify-center', nudging && 'vessa-nudge')}
      style={{ width: size, height: size }}
    >
      <VessaAvatar size={size} state={avatar} />
    </span>
  );
}

interface Press {
  x: number;
  y: number;
  moved: boolean;
}

export function Orb() {
  const [state, setState] = useState<GlyphState>('breathing');
  const press = useRef<Press | null>(null);

  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEvent(onNudge, () => {
    setState('nudge');
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setState('breathing'), nudgeMs);
  });
  useEffect(() => () => clearTimeout(timer.current), []);

  const down = (e: PointerEvent<HTMLButtonElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    press.current = { x: e.screenX, y: e.screenY, moved: false };
  };
  const move = (e: PointerEvent<HTMLButtonElement>) => {
    const p = press.current;
    if (!p) return;
    const dx = e.screenX - p.x;
    const dy = e.screenY - p.y;
    if (!p.moved && Math.hypot(dx, dy) < dragThreshold) return;
    press.current = { x: e.screenX, y: e.screenY, moved: true };
    void orbDrag(dx, dy);
  };
  const up = (e: PointerEvent<HTMLButtonElement>) => {
    if (e.currentTarget.hasPointerCapture?.(e.pointerId)) e.currentTarget.releasePointerCapture(e.pointerId);
    const p = press.current;
    press.current = null;
    if (!p) return;
    void (p.moved ? orbDrop() : popoverToggle());
  };

  return (
    <button
      type="button"
      aria-label="Open Vessa"
      data-slot="vessa-orb"
      className="vessa-orb flex size-[72px] items-center justify-center rounded-full bg-transparent outline-none focus-visible:ring-2 focus-visible:ring-focus-ring"
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
      onPointerCancel={up}
      // A keyboard press has no pointer: it opens the popover like a click.
      onClick={(e) => {
        if (e.detail === 0) void popoverToggle();
      }}
    >
      <OrbGlyph state={state} />
    </button>
  );
}
