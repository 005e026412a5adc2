// The micro-animations of navigation icons as keyframes: each part of a drawing moves by a change
// scaled by a spring curve sampled every 10 ms.

export interface SpringShape {
  damping: number;
  /** Seconds. */
  response: number;
}

export interface PartChange {
  x?: number;
  y?: number;
  rotate?: number;
  scale?: number;
  scaleX?: number;
  scaleY?: number;
  opacity?: number;
}

export interface PartMotion {
  /** A child of the drawing by index, or the whole drawing. */
  part: number | 'root';
  change: PartChange;
  origin?: string;
  delay?: number;
  spring?: SpringShape;
  curve?: 'pulse' | 'step';
}

export const iconMotionNames = [
  'today',
  'calendar',
  'deadlines',
  'study',
  'units',
  'revise',
  'brain',
  'vessa',
  'ask',
  'settings',
  'dot',
  'avatar',
] as const;
export type IconMotionName = (typeof iconMotionNames)[number];

const each = (parts: number[], motion: Omit<PartMotion, 'part'>, delays?: number[]): PartMotion[] =>
  parts.map((part, i) => ({ ...motion, part, ...(delays ? { delay: delays[i] } : {}) }));

export const iconMotions: Record<IconMotionName, PartMotion[]> = {
  today: [
    { part: 1, change: { scaleY: 0.1 }, origin: '12px 21px' },
    { part: 'root', change: { y: -1 }, origin: '50% 100%', delay: 30 },
  ],
  calendar: [
    { part: 0, change: { y: 1.5 } },
    { part: 1, change: { y: 1.5 }, delay: 30 },
    ...each(
      [4, 5, 6, 7, 8, 9],
      { change: { y: 1.2, opacity: -0.75 }, spring: { damping: 0.7, response: 0.22 } },
      [45, 55, 65, 75, 85, 95],
    ),
  ],
  deadlines: each([0, 1, 2], { change: { scaleX: -0.45 }, origin: '3px 12px' }, [0, 45, 90]),
  study: [
    { part: 0, change: { y: -2, rotate: -4 }, origin: '12px 8px' },
    { part: 2, change: { y: 1 }, delay: 30 },
    { part: 1, change: { rotate: 12 }, origin: '22px 10px', delay: 50 },
  ],
  units: [
    { part: 0, change: { scaleY: -0.07 }, origin: '12px 21px' },
    { part: 1, change: { scaleX: 0.12, scaleY: -0.07 }, origin: '12px 21px' },
  ],
  revise: [
    { part: 0, change: { y: -2.2 } },
    { part: 1, change: { y: -1.1 }, delay: 30 },
  ],
  brain: [
    {
      part: 'root',
      change: { scale: 0.08, rotate: -7 },
      origin: 'center',
      spring: { damping: 0.72, response: 0.3 },
    },
  ],
  vessa: [
    { part: 'root', change: { scale: 0.12 }, origin: 'center', spring: { damping: 0.78, response: 0.32 } },
  ],
  ask: [
    { part: 'root', change: { scale: 0.1 }, origin: '15% 90%' },
    ...each([1, 2], { change: { rotate: 14 }, origin: '12px 17px', delay: 70 }),
  ],
  settings: [
    {
      part: 0,
      change: { rotate: 60 },
      origin: '12px 12px',
      curve: 'step',
      spring: { damping: 0.72, response: 0.34 },
    },
  ],
  dot: [{ part: 'root', change: { scale: 0.12 }, origin: 'center' }],
  avatar: [
    {
      part: 'root',
      change: { y: -1.5, scale: 0.06 },
      origin: '50% 60%',
      spring: { damping: 0.74, response: 0.3 },
    },
  ],
};

export const defaultSpring: SpringShape = { damping: 0.7, response: 0.25 };
export const sampleMs = 10;
const horizonMs = 2000;
const pulseLagMs = 70;

/** The step response of a spring at `t` seconds: 0 at the start, settling at 1. */
export function springStep(t: number, { damping: z, response }: SpringShape): number {
  if (t <= 0) return 0;
  const w = (2 * Math.PI) / response;
  if (z >= 1) return 1 - Math.exp(-w * t) * (1 + w * t);
  const wd = w * Math.sqrt(1 - z * z);
  return 1 - Math.exp(-z * w * t) * (Math.cos(wd * t) + ((z * w) / wd) * Math.sin(wd * t));
}

/** The curve sampled every 10 ms up to its settling point, ending on the settling value. */
export function curveSamples(curve: 'pulse' | 'step', spring: SpringShape = defaultSpring): number[] {
  const n = horizonMs / sampleMs;
  const raw: number[] = [];
  for (let i = 0; i <= n; i++) {
    const t = (i * sampleMs) / 1000;
    raw.push(
      curve === 'step'
        ? springStep(t, spring)
        : springStep(t, spring) - springStep(t - pulseLagMs / 1000, spring),
    );
  }
  let values = raw;
  if (curve === 'pulse') {
    const peak = Math.max(...raw);
    values = peak > 0 ? raw.map((v) => v / peak) : raw;
  }
  const rest = curve === 'step' ? 1 : 0;
  let last = -1;
  values.forEach((v, i) => {
    if (Math.abs(v - rest) > 0.01) last = i;
  });
  return [...values.slice(0, last + 1), rest];
}

const r4 = (v: number) => Math.round(v * 10000) / 10000;

/** The keyframe of a part's change at curve value `v`. */
export function partFrame(change: PartChange, v: number): Keyframe {
  const frame: Keyframe = {};
  const t: string[] = [];
  if (change.x !== undefined || change.y !== undefined)
    t.push(`translate(${r4((change.x ?? 0) * v)}px, ${r4((change.y ?? 0) * v)}px)`);
  if (change.rotate !== undefined) t.push(`rotate(${r4(change.rotate * v)}deg)`);
  if (change.scale !== undefined || change.scaleX !== undefined || change.scaleY !== undefined) {
    const s = change.scale ?? 0;
    t.push(`scale(${r4(1 + (s + (change.scaleX ?? 0)) * v)}, ${r4(1 + (s + (change.scaleY ?? 0)) * v)})`);
  }
  if (t.length) frame.transform = t.join(' ');
  if (change.opacity !== undefined) frame.opacity = r4(Math.min(1, Math.max(0, 1 + change.opacity * v)));
  return frame;
}

/** Every frame of one part's animation. */
export function partFrames(m: PartMotion): Keyframe[] {
  return curveSamples(m.curve ?? 'pulse', m.spring ?? defaultSpring).map((v) => partFrame(m.change, v));
}
