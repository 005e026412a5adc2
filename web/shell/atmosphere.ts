// The student's atmosphere as the frame reads it: the appearance settings' hook when that area is
// present, else the stored choice (or crimson) with a setter that does nothing.
import { useMemo, useState } from 'react';
import { readLocal } from '../lib/storage';
import type { Atmosphere, AtmosphereValue } from './contracts/appearance';
import { useSlot } from './registry';

export const atmospheres: readonly Atmosphere[] = ['crimson', 'navy', 'forest', 'dusk', 'off'];

export function storedAtmosphere(): Atmosphere {
  const value = readLocal('lumora-atmosphere');
  return atmospheres.find((a) => a === value) ?? 'crimson';
}

function useStoredAtmosphere(): AtmosphereValue {
  const [atmosphere] = useState(storedAtmosphere);
  return useMemo(() => ({ atmosphere, setAtmosphere: () => {} }), [atmosphere]);
}

export function useAtmosphere(): AtmosphereValue {
  return (useSlot('useAtmosphere') ?? useStoredAtmosphere)();
}
