import { describe, expect, test } from 'vitest';
import { accentPalette, accentVarNames, accentVars, applyAccentVars, mixColour } from './accents';

describe('accent palettes', () => {
  test.each([
    [
      'teal',
      'light',
      { fill: '#0F5D55', hover: '#0B443E', pressed: '#0A3C36', tint: '#DDE8E7', ink: '#0F5D55' },
    ],
    [
      'teal',
      'dark',
      { fill: '#23766B', hover: '#358177', pressed: '#1D6158', tint: '#253E3B', ink: '#86B4AE' },
    ],
    ['lilac', 'light', accentPalette('navy', 'light')],
  ] as const)('%s in %s mode', (accent, mode, want) => {
    expect(accentPalette(accent, mode)).toEqual(want);
  });

  test('mixing clamps and rounds halves up', () => {
    expect(mixColour('#000000', '#FFFFFF', 0.5)).toBe('#808080');
    expect(mixColour('#0A0A0A', '#000000', 0.05)).toBe('#0A0A0A');
    expect(mixColour('#FFFFFF', '#000000', -1)).toBe('#FFFFFF');
  });
});

describe('accent variables', () => {
  test('dark mode edges and rings in the ink, light mode rings in the fill with no edge', () => {
    const dark = accentVars('teal', 'dark');
    expect(dark['--action-edge']).toBe('#86B4AE');
    expect(dark['--focus-ring']).toBe('#86B4AE');
    expect(dark['--action-tint-solid']).toBe(dark['--action-tint']);
    const light = accentVars('teal', 'light');
    expect(light['--action-edge']).toBe('transparent');
    expect(light['--focus-ring']).toBe('#0F5D55');
    expect(Object.keys(light)).toEqual([...accentVarNames]);
  });

  test('navy, and anything unknown, leaves the style sheet’s own values: every property is removed', () => {
    expect(accentVars('navy', 'dark')).toEqual({});
    expect(accentVars('lilac', 'light')).toEqual({});
    const el = document.createElement('div');
    applyAccentVars(el, 'violet', 'dark');
    expect(el.style.getPropertyValue('--action')).toBe('#7559B3');
    applyAccentVars(el, 'navy', 'dark');
    for (const name of accentVarNames) expect(el.style.getPropertyValue(name)).toBe('');
  });
});
