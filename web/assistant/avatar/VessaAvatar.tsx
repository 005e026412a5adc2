// Vessa's face: a glyph below 24 pixels, else the full drawing that breathes, blinks and looks
// towards the pointer. Its motion lives in avatar.css, keyed on the data attributes set here.
import { useEffect, useId, useRef, useState } from 'react';
import { useRecentInput } from '../../ui/activity';
import { useMotionAllowed } from '../../ui/media';

export type AvatarState = 'idle' | 'thinking' | 'listening' | 'working' | 'speaking' | 'happy';

export interface VessaAvatarProps {
  state?: AvatarState;
  hue?: string;
  size?: number;
  still?: boolean;
  active?: boolean;
  className?: string;
}

export const bodyPath =
  'M16 6.5c5.8 0 10 4.6 10 10.6 0 5.1-3.3 8.4-10 8.4S6 22.2 6 17.1C6 11.1 10.2 6.5 16 6.5z';
export const antennaPath = 'M16 6.5V3.6';
export const beadCentre = { cx: 16, cy: 2.6, r: 1.5 };
export const eyePaths = ['M12.6 15.2a1.3 1.6 0 1 0 0.01 0z', 'M19.4 15.2a1.3 1.6 0 1 0 0.01 0z'];
export const bodyStops = [
  { offset: 0, color: '#4E1A24' },
  { offset: 0.42, color: '#8E2C3D' },
  { offset: 0.72, color: '#C24A5C' },
  { offset: 1, color: '#E9A383' },
];

/** The gaze as two style values: the unit vector towards the pointer, scaled by distance ÷ 220. */
export function gazeOf(centre: { x: number; y: number }, pointer: { x: number; y: number }) {
  const dx = pointer.x - centre.x;
  const dy = pointer.y - centre.y;
  const distance = Math.hypot(dx, dy);
  if (distance === 0) return { x: '0.000', y: '0.000' };
  const reach = Math.min(1, distance / 220);
  return { x: ((dx / distance) * reach).toFixed(3), y: ((dy / distance) * reach).toFixed(3) };
}

export function VessaAvatar({
  state = 'idle',
  hue = 'crimson',
  size = 32,
  still = false,
  active = false,
  className,
}: VessaAvatarProps) {
  const glyph = size < 24;
  const motion = useMotionAllowed();
  const follows = !glyph && !still && motion;
  const ref = useRef<HTMLSpanElement | null>(null);
  const [paused, setPaused] = useState(false);
  // Idle, it rests once the app is left alone; a state that shows work keeps moving.
  const used = useRecentInput();
  const resting = !used && state === 'idle' && !glyph && !still;
  const id = useId().replace(/:/g, '');

  useEffect(() => {
    const el = ref.current;
    if (!el || glyph || still) return;
    let hidden = document.visibilityState === 'hidden';
    let offScreen = false;
    const update = () => setPaused(hidden || offScreen);
    const onVisibility = () => {
      hidden = document.visibilityState === 'hidden';
      update();
    };
    document.addEventListener('visibilitychange', onVisibility);
    let observer: IntersectionObserver | null = null;
    if (typeof IntersectionObserver !== 'undefined') {
      observer = new IntersectionObserver(([entry]) => {
        offScreen = !entry.isIntersecting;
        update();
      });
      observer.observe(el);
    }
    update();
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      observer?.disconnect();
    };
  }, [glyph, still]);

  useEffect(() => {
    const el = ref.current;
    if (!el || !follows || paused) return;
    let frame = 0;
    let last: { x: number; y: number } | null = null;
    const set = (x: string, y: string) => {
      el.style.setProperty('--vessa-gaze-x', x);
      el.style.setProperty('--vessa-gaze-y', y);
    };
    const onMove = (e: PointerEvent) => {
      last = { x: e.clientX, y: e.clientY };
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const r = el.getBoundingClientRect();
        const g = gazeOf({ x: r.left + r.width / 2, y: r.top + r.height / 2 }, last!);
        set(g.x, g.y);
      });
    };
    const onLeave = () => set('0', '0');
    window.addEventListener('pointermove', onMove, { passive: true });
    document.documentElement.addEventListener('pointerleave', onLeave);
    return () => {
      window.removeEventListener('pointermove', onMove);
      document.documentElement.removeEventListener('pointerleave', onLeave);
      if (frame) cancelAnimationFrame(frame);
      set('0', '0');
    };
  }, [follows, paused]);

  return (
    <span
      ref={ref}
      aria-hidden="true"
      className={['vessa-avatar', className].filter(Boolean).join(' ')}
      data-vessa-state={state}
      data-hue={hue}
      data-glyph={glyph || undefined}
      data-still={still || undefined}
      data-active={(still && active) || undefined}
      data-paused={paused || undefined}
      data-resting={resting || undefined}
      style={{ width: size, height: size }}
    >
      <svg viewBox="0 0 32 32" width={size} height={size}>
        {glyph ? (
          <g fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round">
            <path d={bodyPath} />
            <path d={antennaPath} />
            <circle {...beadCentre} fill="currentColor" stroke="none" />
            {eyePaths.map((d) => (
              <path key={d} d={d} fill="currentColor" stroke="none" />
            ))}
          </g>
        ) : (
          <>
            <defs>
              <linearGradient id={`body-${id}`} x1="0" y1="1" x2="1" y2="0">
                {bodyStops.map((s) => (
                  <stop key={s.offset} offset={s.offset} stopColor={s.color} />
                ))}
              </linearGradient>
              <radialGradient id={`glow-${id}`} cx="0.35" cy="0.3" r="0.5">
                <stop offset="0" stopColor="#fff" stopOpacity={0.55} />
                <stop offset="1" stopColor="#fff" stopOpacity={0} />
              </radialGradient>
              <linearGradient id={`shade-${id}`} x1="0" y1="0" x2="0" y2="1">
                <stop offset="0.55" stopColor="#000" stopOpacity={0} />
                <stop offset="1" stopColor="#000" stopOpacity={0.28} />
              </linearGradient>
              <clipPath id={`clip-${id}`}>
                <path d={bodyPath} />
              </clipPath>
            </defs>
            <ellipse
              className="vessa-shadow"
              cx="16"
              cy="28.4"
              rx="7.5"
              ry="1.4"
              fill="#000"
              opacity={0.18}
            />
            <g className="vessa-puffs" fill="#F2C4A4" opacity={0.7}>
              <circle cx="5" cy="9" r="1" />
              <circle cx="27" cy="8" r="0.8" />
              <circle cx="26" cy="22" r="0.7" />
            </g>
            <g className="vessa-body">
              <path d={antennaPath} stroke="#C24A5C" strokeWidth={1.4} strokeLinecap="round" />
              <circle {...beadCentre} fill="#F2C4A4" />
              <circle cx="15.5" cy="2.1" r="0.45" fill="#fff" />
              <path d={bodyPath} fill={`url(#body-${id})`} />
              <path d={bodyPath} fill={`url(#glow-${id})`} />
              <path d={bodyPath} fill={`url(#shade-${id})`} />
              <g clipPath={`url(#clip-${id})`}>
                <rect
                  className="vessa-sheen"
                  x="-12"
                  y="0"
                  width="8"
                  height="32"
                  fill="#fff"
                  opacity={0.18}
                  transform="skewX(-20)"
                />
              </g>
              <path d={bodyPath} fill="none" stroke="#fff" strokeOpacity={0.35} strokeWidth={0.6} />
              <g className="vessa-eyes" fill="#fff">
                {eyePaths.map((d) => (
                  <path key={d} d={d} />
                ))}
              </g>
              <g className="vessa-dots" fill="#fff">
                <circle cx="12" cy="20.5" r="0.9" />
                <circle cx="16" cy="20.5" r="0.9" />
                <circle cx="20" cy="20.5" r="0.9" />
              </g>
            </g>
          </>
        )}
      </svg>
    </span>
  );
}

/** The Vessa page's navigation icon. */
export function VessaNavIcon({ className }: { className?: string }) {
  return <VessaAvatar size={18} still className={className} />;
}
