import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { vessaAccents } from '../ui/accents';
import { cn } from '../ui/cn';
import { onNudge, orbDrag, orbDrop, popoverToggle } from './bridge';

export type GlyphState = 'breathing' | 'nudge' | 'working' | 'searching';

export const nudgeMs = 2400;
const dragThreshold = 4;

/** Vessa's mark: a ring in the accent colour, its inner dot turning while she thinks. */
function Avatar({ size, state, accent }: { size: number; state: 'thinking' | 'idle'; accent: string }) {
  const colour = (vessaAccents.find((a) => a.id === accent) ?? vessaAccents[0]).dark;
  return (
    <svg width={size} height={size} viewBox="0 0 56 56" aria-hidden="true">
      <circle cx="28" cy="28" r="26" fill="#10131c" />
      <circle cx="28" cy="28" r="18" fill="none" stroke={colour} strokeWidth="5" />
      <circle cx="28" cy="28" r="6" fill={colour} opacity={state === 'thinking' ? 1 : 0.7}>
        {state === 'thinking' ? (
          <animate attributeName="r" values="5;8;5" dur="1.2s" repeatCount="indefinite" />
        ) : null}
      </circle>
    </svg>
  );
}

export function OrbGlyph({
  state = 'breathing',
  size = 56,
  accent = 'navy',
}: {
  state?: GlyphState;
  size?: number;
  accent?: string;
}) {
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
      <Avatar size={size} state={avatar} accent={accent} />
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

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stop: (() => void) | undefined;
    let live = true;
    void onNudge(() => {
      setState('nudge');
      clearTimeout(timer);
      timer = setTimeout(() => setState('breathing'), nudgeMs);
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      clearTimeout(timer);
      stop?.();
    };
  }, []);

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
