// Seam for the appearance settings: the theme and atmosphere providers and the atmosphere hook.
// Until that area fills it, the boot script's theme stands and the atmosphere is the stored one.
import type { ComponentType, ReactNode } from 'react';

export type Atmosphere = 'crimson' | 'navy' | 'forest' | 'dusk' | 'off';

export interface AtmosphereValue {
  atmosphere: Atmosphere;
  setAtmosphere: (next: Atmosphere) => void;
}

export interface AppearancePieces {
  ThemeProvider?: ComponentType<{ children: ReactNode }>;
  AtmosphereProvider?: ComponentType<{ children: ReactNode }>;
  useAtmosphere?: () => AtmosphereValue;
}

export const appearance: AppearancePieces = {};
