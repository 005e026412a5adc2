// Motion presets and the arithmetic of gestures. Springs are described as a damping ratio and a
// response time, the way the rest of the app talks about them.
import type { MotionValue, Transition } from 'motion/react';

export interface SpringPreset {
  damping: number;
  /** Seconds. */
  response: number;
}

export const springs = {
  move: { damping: 1, response: 0.4 },
  snappy: { damping: 1, response: 0.25 },
  panel: { damping: 1, response: 0.35 },
  drawer: { damping: 0.8, response: 0.3 },
  sheet: { damping: 0.8, response: 0.3 },
  drop: { damping: 0.8, response: 0.35 },
  toast: { damping: 1, response: 0.35 },
  rotate: { damping: 0.8, response: 0.4 },
} as const satisfies Record<string, SpringPreset>;

/** The spring transition of a preset, starting at a velocity when one is given. */
export function springTransition(preset: SpringPreset, velocity?: number): Transition {
  const bounce = Math.round(Math.min(1, Math.max(0, 1 - preset.damping)) * 1000) / 1000;
  const t: Transition = { type: 'spring', bounce, duration: preset.response };
  if (velocity) t.velocity = velocity;
  return t;
}

export const quickFade: Transition = { duration: 0.12, ease: 'easeOut' };
export const instantTransition: Transition = { duration: 0 };
export const panelTweens = {
  panel: { duration: 0.15, ease: [0.16, 1, 0.3, 1] },
  palette: { duration: 0.18, ease: [0.2, 0, 0, 1] },
} as const satisfies Record<string, Transition>;
export const pressScale = 0.99;

export const reducedMotionQuery = '(prefers-reduced-motion: reduce)';
export const wideQuery = '(min-width: 1280px)';

/** A media query's list, or null where queries cannot be evaluated. */
export function mediaList(query: string): MediaQueryList | null {
  try {
    return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
      ? window.matchMedia(query)
      : null;
  } catch {
    return null;
  }
}

/** True when the system asks for reduced motion. */
export function prefersReducedMotion(): boolean {
  return mediaList(reducedMotionQuery)?.matches ?? false;
}

/** Whether an animation may play now; every animation asks this first. */
export function motionAllowed(): boolean {
  return !prefersReducedMotion();
}

/** Stops whatever animation drives a motion value, leaving it where it is. */
export function stopAnimation(value: MotionValue): void {
  value.stop();
}

export interface VelocityTracker {
  add(value: number, timeMs: number): void;
  /** Units per second over the samples kept. */
  velocity(): number;
  reset(): void;
}

/** Velocity of a dragged value from its recent samples. */
export function velocityTracker(windowMs = 100): VelocityTracker {
  let samples: { value: number; time: number }[] = [];
  return {
    add(value, time) {
      samples.push({ value, time });
      while (samples.length > 2 && samples[samples.length - 1].time - samples[0].time > windowMs)
        samples.shift();
    },
    velocity() {
      if (samples.length < 2) return 0;
      const first = samples[0];
      const last = samples[samples.length - 1];
      const dt = last.time - first.time;
      return dt > 0 ? ((last.value - first.value) * 1000) / dt : 0;
    },
    reset() {
      samples = [];
    },
  };
}

/** Where a released value would come to rest, moving at `velocity` per second. */
export function projectMomentum(value: number, velocity: number, deceleration = 0.998): number {
  const d = Math.min(0.999, Math.max(0, deceleration));
  return value + ((velocity / 1000) * d) / (1 - d);
}

/** The candidate nearest to a value (the first of two equally near). */
export function nearestSnap(value: number, candidates: readonly number[]): number {
  let best = candidates[0];
  for (const c of candidates) if (Math.abs(c - value) < Math.abs(best - value)) best = c;
  return best;
}

export const rubberBandFactor = 0.55;

/** A value dragged past a bound moves only part of the way. */
export function rubberBand(value: number, min: number, max: number): number {
  if (value < min) return min + (value - min) * rubberBandFactor;
  if (value > max) return max + (value - max) * rubberBandFactor;
  return value;
}

/** Scale of an entering surface at a progress from 0 to 1. */
export function enterScale(progress: number): number {
  return 0.96 + 0.04 * progress;
}

/** Backdrop blur of an entering surface at a progress, as a CSS length. */
export function blurPx(progress: number, rest: number): string {
  const p = Math.min(1, Math.max(0, progress));
  return `${(rest * p).toFixed(2)}px`;
}

export interface SurfaceEnterOptions {
  /** The custom property holding the surface's blur, e.g. "--mat-pop-blur". */
  blurToken: string;
  restBlur: number;
  motionOk: boolean;
  flat: boolean;
}

type MotionState = Record<string, string | number>;

/** The initial, shown and exit states of a surface that materialises. */
export function surfaceEnterMotion({ blurToken, restBlur, motionOk, flat }: SurfaceEnterOptions): {
  initial: MotionState;
  animate: MotionState;
  exit: MotionState;
} {
  const hidden: MotionState = { opacity: 0 };
  if (motionOk) hidden.scale = 0.96;
  if (motionOk && !flat) hidden[blurToken] = '0px';
  return {
    initial: hidden,
    animate: { opacity: 1, scale: 1, [blurToken]: `${restBlur}px` },
    exit: { ...hidden },
  };
}

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Transform origin that makes a surface grow out of its anchor's centre. */
export function anchoredOrigin(anchor: Rect, surface: Rect): string {
  const pct = (at: number, start: number, size: number) => {
    const v = size > 0 ? ((at - start) / size) * 100 : 50;
    return Math.round(Math.min(150, Math.max(-50, v)) * 100) / 100;
  };
  const x = pct(anchor.left + anchor.width / 2, surface.left, surface.width);
  const y = pct(anchor.top + anchor.height / 2, surface.top, surface.height);
  return `${x}% ${y}%`;
}
