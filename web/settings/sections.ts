// The settings sections are the frame's; the page reads them in the shape of its tab list.
import {
  defaultSettingsSection,
  isSettingsSection,
  paths,
  settingsSections as frameSections,
  type SettingsSection,
} from '../shell/paths';

export type SettingsSectionId = SettingsSection;
export { defaultSettingsSection, isSettingsSection };

export const settingsSections: readonly { value: SettingsSectionId; label: string }[] = frameSections.map(
  (s) => ({ value: s.id, label: s.label }),
);

export function settingsPath(section: SettingsSectionId = defaultSettingsSection): string {
  return paths.settings(section);
}
