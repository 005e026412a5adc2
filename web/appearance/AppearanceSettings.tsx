import { SegmentedControl } from '../ui/segmented';
import { atmosphereLabels, atmospheres, themeLabels, type Atmosphere, type Theme } from './appearance';
import { SettingsRow, SettingsSectionCard } from '../ui/settingsControls';
import { useAtmosphere, useTheme } from './ThemeProvider';
import { useSettingChange } from '../ui/settingsToast';
import { words } from '../platform/words';

const themeOrder: readonly Theme[] = ['system', 'light', 'dark'];

export function themeToast(theme: Theme): string {
  return theme === 'system' ? `Theme follows ${words.yourComputer}` : `Theme set to ${themeLabels[theme]}`;
}

export function atmosphereToast(atmosphere: Atmosphere): string {
  return atmosphere === 'off' ? 'Atmosphere off' : `Atmosphere set to ${atmosphereLabels[atmosphere]}`;
}

export function AppearanceSettings() {
  const { theme, resolved, setTheme } = useTheme();
  const { atmosphere, setAtmosphere } = useAtmosphere();
  const change = useSettingChange();
  return (
    <SettingsSectionCard title="Appearance">
      <SettingsRow
        label="Theme"
        description={
          theme === 'system'
            ? `Following ${words.yourComputer}, which is ${resolved} right now.`
            : `Light or dark whatever ${words.yourComputer} is set to.`
        }
        control={
          <SegmentedControl
            label="Theme"
            value={theme}
            options={themeOrder.map((t) => ({ value: t, label: themeLabels[t] }))}
            onChange={(to) => void change({ from: theme, to, store: setTheme, message: themeToast })}
          />
        }
      />
      <SettingsRow
        label="Atmosphere"
        description={
          atmosphere === 'off'
            ? 'Off: every page starts on the plain background.'
            : "The colour at the top of Today, Units, Revise and Vessa's home. A unit's own pages take that unit's colour."
        }
        control={
          <SegmentedControl
            label="Atmosphere"
            value={atmosphere}
            options={atmospheres.map((a) => ({ value: a, label: atmosphereLabels[a] }))}
            onChange={(to) =>
              void change({ from: atmosphere, to, store: setAtmosphere, message: atmosphereToast })
            }
          />
        }
      />
    </SettingsSectionCard>
  );
}
