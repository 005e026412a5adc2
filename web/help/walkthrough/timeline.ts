// The timeline of a walkthrough film and the arithmetic of each frame: keyframes, easing, the
// camera, the pointer's arc, rings, ripples, hints and chapters. No document in here.
import type { WalkthroughContext } from './context';

/** The middle of the stage, a point in stage pixels, or an element key with optional fractions. */
export type Place = 'centre' | readonly [number, number] | string;

export type Chapter = readonly [start: number, end: number, caption: string];
export type Keyframe<V> = readonly [time: number, value: V, duration?: number];

export interface WalkthroughFlow {
  title: string;
  scene: (ctx: WalkthroughContext) => string;
  end: number;
  chapters: readonly Chapter[];
  cursor: readonly Keyframe<Place>[];
  clicks: readonly number[];
  rings: readonly (readonly [from: number, to: number, key: string])[];
  cam: readonly (readonly [time: number, zoom: number, place: Place, duration?: number])[];
  flags: Readonly<Record<string, readonly (readonly [from: number, to: number])[]>>;
  scroll?: Readonly<Record<string, readonly Keyframe<number>[]>>;
  type?: (
    ctx: WalkthroughContext,
  ) => readonly (readonly [time: number, key: string, text: string, cps: number])[];
  keys?: readonly (readonly [time: number, label: string])[];
}

/** To the end of any film: an interval may run past its end. */
export const untilEnd = Number.POSITIVE_INFINITY;

export const stageWidth = 960;
export const stageHeight = 600;
export const keyHintSeconds = 1.3;

export const clamp01 = (x: number) => Math.min(1, Math.max(0, x));
export const easeInOutCubic = (p: number) => (p < 0.5 ? 4 * p * p * p : 1 - (-2 * p + 2) ** 3 / 2);
export const easeOutCubic = (p: number) => 1 - (1 - p) ** 3;
export const easeInOutSine = (p: number) => (1 - Math.cos(Math.PI * p)) / 2;

export interface Segment<V> {
  from: V;
  to: V;
  /** Eased or not, 0 before the transition and 1 after it. */
  progress: number;
}

/** Where a keyframed value stands at t: the transition it is in, or the last value reached. */
export function segmentAt<V>(frames: readonly Keyframe<V>[], t: number): Segment<V> {
  let from = frames[0][1];
  for (let i = 1; i < frames.length; i++) {
    const [time, value, duration = 0] = frames[i];
    const begins = time - duration;
    if (t < begins) break;
    if (t >= time || duration <= 0) {
      from = value;
      continue;
    }
    return { from, to: value, progress: (t - begins) / duration };
  }
  return { from, to: from, progress: 1 };
}

export const lerp = (a: number, b: number, p: number) => a + (b - a) * p;

/** The zoom factor of narrow viewports: zooms are stronger where the film is small. */
export function widthFactor(viewportWidth: number): number {
  if (viewportWidth < 440) return 1.6;
  if (viewportWidth < 600) return 1.25;
  return 1;
}

/** The top-left corner of what the camera shows, kept inside the stage. */
export function cameraCorner(point: readonly [number, number], zoom: number): [number, number] {
  const x = point[0] - stageWidth / (2 * zoom);
  const y = point[1] - stageHeight / (2 * zoom);
  return [
    Math.min(Math.max(0, x), stageWidth - stageWidth / zoom),
    Math.min(Math.max(0, y), stageHeight - stageHeight / zoom),
  ];
}

/** The pointer between two places: a gentle arc that bulges up the screen. */
export function arcPoint(
  a: readonly [number, number],
  b: readonly [number, number],
  progress: number,
): [number, number] {
  const p = easeInOutCubic(clamp01(progress));
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const distance = Math.hypot(dx, dy);
  const x = a[0] + dx * p;
  const y = a[1] + dy * p;
  if (distance === 0) return [x, y];
  let nx = dy / distance;
  let ny = -dx / distance;
  if (ny > 0) {
    nx = -nx;
    ny = -ny;
  }
  if (dx === 0) {
    nx = Math.abs(nx);
    ny = 0;
  }
  const push = Math.sin(Math.PI * p) * Math.min(60, 0.08 * distance);
  return [x + nx * push, y + ny * push];
}

/** The pointer's scale around clicks: it presses in from 0.08 s before to 0.2 s after each one. */
export function pressScale(clicks: readonly number[], t: number): number {
  for (const c of clicks) {
    if (t >= c - 0.08 && t < c) return 1 - 0.14 * ((t - (c - 0.08)) / 0.08);
    if (t >= c && t <= c + 0.2) return 0.86 + 0.14 * ((t - c) / 0.2);
  }
  return 1;
}

/** The latest click within the last 0.6 s, with the ripple's scale and opacity, or null. */
export function rippleAt(
  clicks: readonly number[],
  t: number,
): { click: number; scale: number; opacity: number } | null {
  let latest: number | null = null;
  for (const c of clicks) if (c <= t && t - c < 0.6 && (latest === null || c > latest)) latest = c;
  if (latest === null) return null;
  const f = (t - latest) / 0.6;
  return { click: latest, scale: 0.35 + 1.25 * easeOutCubic(f), opacity: 0.5 * (1 - f) };
}

/** A ring's strength: fading in over 0.28 s and out over 0.25 s. */
export function ringStrength(from: number, to: number, t: number): number {
  return Math.min(clamp01((t - from) / 0.28), clamp01((to - t) / 0.25));
}

/** The strongest ring above nothing, with its strength and how far it has settled. */
export function ringAt(
  rings: WalkthroughFlow['rings'],
  t: number,
): { key: string; strength: number; scale: number } | null {
  let best: { key: string; strength: number; scale: number } | null = null;
  for (const [from, to, key] of rings) {
    const strength = ringStrength(from, to, t);
    if (strength > 0 && (!best || strength > best.strength))
      best = { key, strength, scale: 1 + 0.1 * (1 - easeOutCubic(clamp01((t - from) / 0.45))) };
  }
  return best;
}

/** The key hint showing at t: its label, opacity and how far it still has to rise. */
export function keyHintAt(
  keys: WalkthroughFlow['keys'],
  t: number,
): { label: string; opacity: number; rise: number } | null {
  let shown: { label: string; opacity: number; rise: number } | null = null;
  for (const [time, label] of keys ?? []) {
    if (t < time || t >= time + keyHintSeconds) continue;
    const fadeIn = clamp01((t - time) / 0.15);
    const fadeOut = clamp01((time + keyHintSeconds - t) / 0.2);
    shown = { label, opacity: Math.min(fadeIn, fadeOut), rise: 8 * (1 - fadeIn) };
  }
  return shown;
}

export const flagOn = (intervals: readonly (readonly [number, number])[], t: number) =>
  intervals.some(([from, to]) => t >= from && t < to);

/** The chapter in progress: the last whose start has come (the first before any). */
export function chapterAt(chapters: readonly Chapter[], t: number): number {
  let at = 0;
  for (let i = 0; i < chapters.length; i++) if (chapters[i][0] <= t) at = i;
  return at;
}

/** How much of a chapter has gone by: it lasts until the next chapter starts, the last until the end. */
export function chapterFraction(chapters: readonly Chapter[], index: number, t: number, end: number): number {
  const start = chapters[index][0];
  const until = index + 1 < chapters.length ? chapters[index + 1][0] : end;
  return until > start ? clamp01((t - start) / (until - start)) : 1;
}

/** The text each key shows at t: the latest typed entry begun for it, or nothing (its first text). */
export function typedAt(
  entries: readonly (readonly [number, string, string, number])[],
  t: number,
): Map<string, string> {
  const shown = new Map<string, string>();
  for (const [time, key, text, cps] of entries) {
    if (time > t) continue;
    shown.set(key, cps === 0 ? text : text.slice(0, Math.floor((t - time) * cps)));
  }
  return shown;
}

/** A place written as "key:fx,fy" split into its key and fractions (0.5, 0.5 when none). */
export function parseKeyPlace(place: string): { key: string; fx: number; fy: number } {
  const colon = place.indexOf(':');
  if (colon < 0) return { key: place, fx: 0.5, fy: 0.5 };
  const [fx, fy] = place
    .slice(colon + 1)
    .split(',')
    .map(Number);
  return {
    key: place.slice(0, colon),
    fx: Number.isFinite(fx) ? fx : 0.5,
    fy: Number.isFinite(fy) ? fy : 0.5,
  };
}
