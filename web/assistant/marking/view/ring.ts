// The mark ring's geometry, in the ring's own 132-unit square: a circle of radius 48 drawn from the
// top, clockwise, with the low estimate filled, the range hatched and ticks at the band cut-offs.

export const ringRadius = 48;
export const ringStroke = 12;
export const ringCentre = 66;
const circumference = 2 * Math.PI * ringRadius;

export const clampPercent = (value: number, outOf: number): number =>
  outOf > 0 ? Math.min(100, Math.max(0, (value / outOf) * 100)) : 0;

/** The dash of an arc from one percentage to another along the ring. */
export function arcDash(from: number, to: number): { dasharray: string; dashoffset: number } {
  const start = (from / 100) * circumference;
  const length = Math.max(0, ((to - from) / 100) * circumference);
  return { dasharray: `${length} ${circumference}`, dashoffset: -start };
}

export const bandTicks = [50, 65, 75, 85];

/** A tick from radius 56 to 61 at a percentage, the top being 0. */
export function tickLine(percent: number) {
  const angle = (percent / 100) * 2 * Math.PI - Math.PI / 2;
  const at = (r: number) => [ringCentre + r * Math.cos(angle), ringCentre + r * Math.sin(angle)];
  const [x1, y1] = at(56);
  const [x2, y2] = at(61);
  return { x1, y1, x2, y2 };
}

export function ringParts(total: { low: number; high: number; outOf: number }, percentConvertible: boolean) {
  const low = clampPercent(total.low, total.outOf);
  const high = Math.max(low, clampPercent(total.high, total.outOf));
  return {
    low,
    high,
    filled: low > 0 ? arcDash(0, low) : null,
    hatch: high > low ? arcDash(low, high) : null,
    ticks: percentConvertible ? bandTicks.map(tickLine) : [],
  };
}

/** "Check this yourself. k of n samples chose level." for a criterion the samples split on. */
export function checkYourselfText(agreement: number, samples: number, level: string): string {
  const k = Math.round(agreement * samples);
  return `Check this yourself. ${k} of ${samples} ${samples === 1 ? 'sample' : 'samples'} chose ${level}.`;
}
