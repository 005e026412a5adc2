// Vessa's looks and accent colours. The companion surfaces paint their action tokens from the
// accent; the main window keeps the style sheet's own, which are navy's.

export const vessaLooks = [
  { id: 'ring', label: 'Ring' },
  { id: 'braid', label: 'Braid' },
  { id: 'shift', label: 'Shift' },
] as const;
export type VessaLook = (typeof vessaLooks)[number]['id'];

export function normaliseVessaLook(value: unknown): VessaLook {
  return vessaLooks.find((l) => l.id === value)?.id ?? 'ring';
}

export const vessaAccents = [
  { id: 'navy', label: 'Navy', light: '#183864', dark: '#3969C0' },
  { id: 'teal', label: 'Teal', light: '#0F5D55', dark: '#23766B' },
  { id: 'moss', label: 'Moss', light: '#2C5A1E', dark: '#447531' },
  { id: 'violet', label: 'Violet', light: '#553094', dark: '#7559B3' },
] as const;
export type VessaAccent = (typeof vessaAccents)[number]['id'];

export function normaliseVessaAccent(value: unknown): VessaAccent {
  return vessaAccents.find((a) => a.id === value)?.id ?? 'navy';
}

export type ColourMode = 'light' | 'dark';

export const accentVarNames = [
  '--action',
  '--action-hover',
  '--action-pressed',
  '--action-tint',
  '--action-tint-solid',
  '--action-text',
  '--action-edge',
  '--focus-ring',
] as const;
export type AccentVarName = (typeof accentVarNames)[number];

const surfaces: Record<ColourMode, string> = { light: '#FFFFFF', dark: '#262626' };

function channels(hex: string): number[] {
  const h = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16));
}

/** Colour a moved towards colour b by t, per channel, rounded half up. */
export function mixColour(a: string, b: string, t: number): string {
  const to = channels(b);
  return (
    '#' +
    channels(a)
      .map((from, i) => {
        const v = Math.min(255, Math.max(0, from + (to[i] - from) * t));
        // A hair over the half so that 10.5 computed as 10.4999… still rounds up.
        return Math.floor(v + 0.5 + 1e-9)
          .toString(16)
          .toUpperCase()
          .padStart(2, '0');
      })
      .join('')
  );
}

export interface AccentPalette {
  fill: string;
  hover: string;
  pressed: string;
  tint: string;
  ink: string;
}

export function accentPalette(accent: string, mode: ColourMode): AccentPalette {
  const row = vessaAccents.find((a) => a.id === accent) ?? vessaAccents[0];
  const fill = row[mode];
  if (mode === 'light')
    return {
      fill,
      hover: mixColour(fill, '#000000', 0.27),
      pressed: mixColour(fill, '#000000', 0.36),
      tint: mixColour(fill, surfaces.light, 0.86),
      ink: fill,
    };
  return {
    fill,
    hover: mixColour(fill, '#FFFFFF', 0.08),
    pressed: mixColour(fill, '#000000', 0.18),
    tint: mixColour(fill, surfaces.dark, 0.7),
    ink: mixColour(fill, '#FFFFFF', 0.45),
  };
}

/** The accent's values of the action tokens; none for navy, whose values the style sheet holds. */
export function accentVars(accent: string, mode: ColourMode): Partial<Record<AccentVarName, string>> {
  if (normaliseVessaAccent(accent) === 'navy') return {};
  const p = accentPalette(accent, mode);
  return {
    '--action': p.fill,
    '--action-hover': p.hover,
    '--action-pressed': p.pressed,
    '--action-tint': p.tint,
    '--action-tint-solid': p.tint,
    '--action-text': p.ink,
    '--action-edge': mode === 'dark' ? p.ink : 'transparent',
    '--focus-ring': mode === 'dark' ? p.ink : p.fill,
  };
}

export function applyAccentVars(element: HTMLElement, accent: string, mode: ColourMode): void {
  const vars = accentVars(accent, mode);
  for (const name of accentVarNames) {
    const value = vars[name];
    if (value) element.style.setProperty(name, value);
    else element.style.removeProperty(name);
  }
}
