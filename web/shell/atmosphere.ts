// The student's atmosphere as the frame reads it: the appearance settings' hook when that area is
// present, else the stored choice (or crimson) with a setter that does nothing.
import { useMemo, useState } from 'react';
import { appearance, type Atmosphere, type AtmosphereValue } from './pieces/appearance';
import { readLocal } from '../lib/storage';

export const atmospheres: readonly Atmosphere[] = ['crimson', 'navy', 'forest', 'dusk', 'off'];

export function storedAtmosphere(): Atmosphere {
  const value = readLocal('lumora-atmosphere');
  return atmospheres.find((a) => a === value) ?? 'crimson';
}

function useStoredAtmosphere(): AtmosphereValue {
  const [atmosphere] = useState(storedAtmosphere);
  return useMemo(() => ({ atmosphere, setAtmosphere: () => {} }), [atmosphere]);
}

// Looked up on each call: the seam is filled by the app root's wiring, which runs after the
// frame's modules have loaded.
export function useAtmosphere(): AtmosphereValue {
  return (appearance.useAtmosphere ?? useStoredAtmosphere)();
}
