// Which band a page has behind its top, and in which hue.
import type { UnitColour } from '../../ui/units';
import { isAtOrBelow, isUnitCode, trimPath } from '../paths';
import type { Atmosphere } from '../contracts/appearance';

export type BandTint = 'sand' | 'rose' | 'ember' | 'plum' | 'slate';
export type BandKind = { kind: 'app'; tint?: BandTint } | { kind: 'unit'; code: string };
export type BandHue = Exclude<Atmosphere, 'off'> | UnitColour;

const appTints: Record<string, BandTint | undefined> = {
  '/today': undefined,
  '/units': undefined,
  '/revise': undefined,
  '/vessa': undefined,
  '/calendar': 'rose',
  '/deadlines': 'ember',
  '/brain': 'plum',
};

const unitSections = new Set(['weeks', 'notes', 'assessments', 'files']);

/** The band kind of a path, or null for a page without a band. */
export function pageTint(location: string): BandKind | null {
  const path = trimPath(location);
  if (path in appTints) {
    const tint = appTints[path];
    return tint ? { kind: 'app', tint } : { kind: 'app' };
  }
  const segs = path.split('/').filter(Boolean);
  if (segs[0] === 'study' && segs.length <= 2) return { kind: 'app', tint: 'sand' };
  if (segs[0] === 'settings') return { kind: 'app', tint: 'slate' };
  if (
    segs[0] === 'units' &&
    isUnitCode(segs[1]) &&
    (segs.length === 2 || (segs.length === 3 && unitSections.has(segs[2])))
  )
    return { kind: 'unit', code: segs[1].toUpperCase() };
  return null;
}

export const isStudyPath = (path: string) => isAtOrBelow(path, '/study');

export interface BandInput {
  path: string;
  atmosphere: Atmosphere;
  holdOn: boolean;
  bandOff: boolean;
  ownBand: boolean;
  unitCodes: readonly string[];
  unitTone: (code: string) => UnitColour | null | undefined;
}

/** The hue of the shell's band, or null when the page has none. */
export function bandHue({
  path,
  atmosphere,
  holdOn,
  bandOff,
  ownBand,
  unitCodes,
  unitTone,
}: BandInput): BandHue | null {
  if (atmosphere === 'off' || bandOff || ownBand) return null;
  if (holdOn && !isStudyPath(path)) return null;
  const kind = pageTint(path);
  if (!kind) return null;
  if (kind.kind === 'unit' && unitCodes.some((c) => c.toUpperCase() === kind.code))
    return unitTone(kind.code) ?? atmosphere;
  return atmosphere;
}
