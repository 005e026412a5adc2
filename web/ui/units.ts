// Unit colours, initials and the classes that paint a unit's code.

export const unitColours = ['olive', 'green', 'teal', 'cyan', 'blue', 'violet', 'magenta', 'rose'] as const;
export type UnitColour = (typeof unitColours)[number];

// Spread neighbours in the sorted order across the colour wheel.
const spread = [0, 4, 2, 6, 1, 5, 3, 7];

/**
 * A colour per code: the student's own codes first, sorted, then the others, sorted, then codes
 * known only from elsewhere (the timetable), sorted after all of them so theirs never move the rest.
 */
export function unitColourMap(
  own: readonly string[],
  others: readonly string[] = [],
  later: readonly string[] = [],
): Map<string, UnitColour> {
  const order: string[] = [];
  const taken = new Set<string>();
  for (const group of [own, others, later]) {
    const fresh = [...new Set(group.filter((c) => c && !taken.has(c)))].sort();
    for (const code of fresh) taken.add(code);
    order.push(...fresh);
  }
  const map = new Map<string, UnitColour>();
  order.forEach((code, i) => map.set(code, unitColours[spread[i % 8]]));
  return map;
}

const edges = (code: string) => (code.charAt(0) + code.charAt(code.length - 1)).toUpperCase();

/** Two letters for a unit's avatar: first and last, or the last two when another code shares them. */
export function unitInitials(code: string, all: readonly string[]): string {
  const mine = edges(code);
  const own = code.toUpperCase();
  const clash = all.some((other) => other.toUpperCase() !== own && edges(other) === mine);
  return clash ? code.slice(-2).toUpperCase() : mine;
}

const tag: Record<UnitColour, string> = {
  olive: 'bg-u-olive-tint text-u-olive-ink',
  green: 'bg-u-green-tint text-u-green-ink',
  teal: 'bg-u-teal-tint text-u-teal-ink',
  cyan: 'bg-u-cyan-tint text-u-cyan-ink',
  blue: 'bg-u-blue-tint text-u-blue-ink',
  violet: 'bg-u-violet-tint text-u-violet-ink',
  magenta: 'bg-u-magenta-tint text-u-magenta-ink',
  rose: 'bg-u-rose-tint text-u-rose-ink',
};
const text: Record<UnitColour, string> = {
  olive: 'text-u-olive-ink',
  green: 'text-u-green-ink',
  teal: 'text-u-teal-ink',
  cyan: 'text-u-cyan-ink',
  blue: 'text-u-blue-ink',
  violet: 'text-u-violet-ink',
  magenta: 'text-u-magenta-ink',
  rose: 'text-u-rose-ink',
};
const dot: Record<UnitColour, string> = {
  olive: 'bg-u-olive-ink',
  green: 'bg-u-green-ink',
  teal: 'bg-u-teal-ink',
  cyan: 'bg-u-cyan-ink',
  blue: 'bg-u-blue-ink',
  violet: 'bg-u-violet-ink',
  magenta: 'bg-u-magenta-ink',
  rose: 'bg-u-rose-ink',
};
const tint: Record<UnitColour, string> = {
  olive: 'bg-u-olive-tint',
  green: 'bg-u-green-tint',
  teal: 'bg-u-teal-tint',
  cyan: 'bg-u-cyan-tint',
  blue: 'bg-u-blue-tint',
  violet: 'bg-u-violet-tint',
  magenta: 'bg-u-magenta-tint',
  rose: 'bg-u-rose-tint',
};

export const unitTagClass = (c?: UnitColour | null) => (c ? tag[c] : 'bg-surface-2 text-ink-2');
export const unitTextClass = (c?: UnitColour | null) => (c ? text[c] : 'text-ink-3');
export const unitDotClass = (c?: UnitColour | null) => (c ? dot[c] : 'bg-ink-3');
export const unitTintClass = (c?: UnitColour | null) => (c ? tint[c] : 'bg-surface-2');
