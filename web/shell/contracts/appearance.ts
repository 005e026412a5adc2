// What the appearance area lends the frame beside its provider: the atmosphere hook. Without it
// the atmosphere is the stored one.
export type Atmosphere = 'crimson' | 'navy' | 'forest' | 'dusk' | 'off';

export interface AtmosphereValue {
  atmosphere: Atmosphere;
  setAtmosphere: (next: Atmosphere) => void;
}

export interface AppearanceSlots {
  useAtmosphere?: () => AtmosphereValue;
}
