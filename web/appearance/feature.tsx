import type { ReactNode } from 'react';
import { AtmosphereProvider, ThemeProvider, useAtmosphere } from './ThemeProvider';
import type { AtmosphereValue } from '../shell/contracts/appearance';
import type { AreaDescriptor } from '../shell/features';

function AppearanceProvider({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <AtmosphereProvider>{children}</AtmosphereProvider>
    </ThemeProvider>
  );
}

/** The theme and the atmosphere, applied around the whole app as Settings sets them. */
export const appearanceFeature: AreaDescriptor = {
  id: 'appearance',
  Provider: AppearanceProvider,
  slots: { useAtmosphere: useAtmosphere as () => AtmosphereValue },
};
