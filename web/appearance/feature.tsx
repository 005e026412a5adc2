import type { ReactNode } from 'react';
import { AppearanceSettings } from './AppearanceSettings';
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

/** The theme and the atmosphere, applied around the whole app as its rows in Settings set them. */
export const appearanceFeature: AreaDescriptor = {
  id: 'appearance',
  Provider: AppearanceProvider,
  settingsSections: { appearance: AppearanceSettings },
  slots: { useAtmosphere: useAtmosphere as () => AtmosphereValue },
};
