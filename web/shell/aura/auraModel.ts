// The numbers behind the aura: light levels and colours read from style tokens, the falloff stops
// at the page's edges, the canvas size, and the still gradient that stands in without WebGL.

export type Rgb = readonly [number, number, number];
/** A falloff stop: a distance in CSS pixels and a strength from 0 to 1. */
export type Stop = readonly [number, number];

export interface AuraLevels {
  floor: number;
  tail: number;
  home: number;
}

export const auraDefaultLevels: AuraLevels = { floor: 0.18, tail: 0.36, home: 0.26 };
export const auraDefaultColours: readonly Rgb[] = [
  [116 / 255, 29 / 255, 41 / 255],
  [112 / 255, 30 / 255, 58 / 255],
  [100 / 255, 48 / 255, 31 / 255],
];
export const auraMaxStep = 0.1;
export const auraStartTime = 24;

type Read = (token: string) => string;

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

function level(read: Read, token: string, fallback: number): number {
  const text = read(token).trim();
  const v = text ? Number(text) : NaN;
  return Number.isFinite(v) ? clamp01(v) : fallback;
}

export function auraLevels(read: Read): AuraLevels {
  return {
    floor: level(read, '--aura-floor', auraDefaultLevels.floor),
    tail: level(read, '--aura-tail', auraDefaultLevels.tail),
    home: level(read, '--aura-home', auraDefaultLevels.home),
  };
}

/** A colour of three or six hexadecimal digits, or rgb()/rgba(), as channels from 0 to 1. */
export function parseAuraColour(text: string): Rgb | null {
  const t = text.trim();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(t);
  if (hex) {
    const h = hex[1].length === 3 ? [...hex[1]].map((c) => c + c).join('') : hex[1];
    return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16) / 255) as unknown as Rgb;
  }
  const fn = /^rgba?\(([^)]*)\)$/i.exec(t);
  if (!fn) return null;
  const nums = fn[1]
    .split(/[\s,/]+/)
    .filter(Boolean)
    .slice(0, 3)
    .map(Number);
  if (nums.length < 3 || nums.some((n) => !Number.isFinite(n))) return null;
  return nums.map((n) => n / 255) as unknown as Rgb;
}

export function auraColours(read: Read): Rgb[] {
  return ['--aura-1', '--aura-2', '--aura-3'].map(
    (t, i) => parseAuraColour(read(t)) ?? auraDefaultColours[i],
  );
}

/** Full light at an edge, fading out over its width and a tail beyond it. */
export function edgeStops(width: number, tail: number): Stop[] {
  const x = Math.max(0, width);
  return [
    [0, 0.9],
    [0.45 * x, 0.8],
    [0.75 * x, 0.6],
    [x, tail],
    [x + 110, 0.6 * tail],
    [x + 230, 0.25 * tail],
    [x + 360, 0],
  ];
}

/** The light under the top bar, for a chrome height. */
export function topStops(chrome: number): Stop[] {
  return [
    [0, 0.9],
    [Math.max(1, chrome - 10), 0.9],
    [chrome + 4, 0.4],
    [chrome + 24, 0],
  ];
}

/** The fade towards the bottom of the stage. */
export function drainStops(height: number): Stop[] {
  return [
    [Math.max(0, height - 560), 1],
    [Math.max(1, height - 400), 0.55],
    [Math.max(2, height - 250), 0],
  ];
}

/** A stop list padded to a length by repeating its last stop. */
export function padStops(stops: readonly Stop[], length: number): Stop[] {
  const out = stops.slice(0, length);
  while (out.length < length) out.push(out[out.length - 1] ?? [0, 0]);
  return out;
}

/**
 * The strength at a distance: linear between stops over at least a pixel, the first strength
 * before them and the last beyond them (the shader's rule).
 */
export function stopValue(stops: readonly Stop[], d: number): number {
  if (stops.length === 0) return 0;
  let v = stops[0][1];
  for (let i = 1; i < stops.length; i++) {
    const [x0, v0] = stops[i - 1];
    const [x1, v1] = stops[i];
    if (d > x0) v = v0 + (v1 - v0) * Math.min(1, Math.max(0, (d - x0) / Math.max(1, x1 - x0)));
  }
  return v;
}

/** One fifth of the device resolution, each side at least 8 and at most 640 pixels. */
export function auraCanvasSize(
  width: number,
  height: number,
  ratio: number,
): { width: number; height: number } {
  const side = (css: number) => Math.min(640, Math.max(8, Math.ceil((css * ratio) / 5)));
  return { width: side(width), height: side(height) };
}

/** The floor eases towards its target over about 0.2 s and snaps once it is close. */
export function easeFloor(current: number, target: number, elapsed: number): number {
  const gap = target - current;
  if (Math.abs(gap) < 0.002) return target;
  return current + gap * Math.min(1, elapsed / 0.2);
}

/** The wait before the next frame is requested, aiming at about 30 frames a second. */
export function nextFrameDelay(frameMs: number): number {
  return Math.max(0, 33.3 - frameMs - 12);
}

function maskGradient(direction: string, stops: readonly Stop[]): string {
  const parts = stops.map(([x, v]) => `rgba(0, 0, 0, ${v.toFixed(3)}) ${x.toFixed(1)}px`);
  return `linear-gradient(${direction}, ${parts.join(', ')})`;
}

export interface AuraLayout {
  left: number;
  right: number;
  chrome: number;
  height: number;
  levels: AuraLevels;
  floor: number;
}

/** The still form's masks: the edges, the top and the floor on the body, the drain on the stage. */
export function auraMasks({ left, right, chrome, height, levels, floor }: AuraLayout): {
  body: string;
  stage: string;
} {
  const f = clamp01(floor).toFixed(3);
  const body = [
    maskGradient('to right', edgeStops(left, levels.tail)),
    maskGradient('to left', edgeStops(right, levels.tail)),
    maskGradient('to bottom', topStops(chrome)),
    `linear-gradient(rgba(0, 0, 0, ${f}), rgba(0, 0, 0, ${f}))`,
  ].join(', ');
  return { body, stage: maskGradient('to bottom', drainStops(height)) };
}

export const auraStillBackground = [
  'radial-gradient(60% 85% at 4% 34%, var(--aura-1), transparent 72%)',
  'radial-gradient(52% 70% at 98% 4%, var(--aura-2), transparent 72%)',
  'radial-gradient(46% 60% at 10% 80%, var(--aura-3), transparent 72%)',
  'radial-gradient(44% 60% at 97% 60%, var(--aura-3), transparent 72%)',
  'radial-gradient(50% 55% at 52% -4%, var(--aura-2), transparent 72%)',
].join(', ');
