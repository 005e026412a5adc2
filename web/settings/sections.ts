export const settingsSections = [
  { value: 'connections', label: 'Connections' },
  { value: 'general', label: 'General' },
  { value: 'vessa', label: 'Vessa' },
  { value: 'ai', label: 'AI' },
  { value: 'memory', label: 'Memory' },
  { value: 'privacy', label: 'Privacy' },
  { value: 'help', label: 'Help' },
] as const;

export type SettingsSectionId = (typeof settingsSections)[number]['value'];

export const defaultSettingsSection: SettingsSectionId = 'connections';

export function isSettingsSection(value: unknown): value is SettingsSectionId {
  return settingsSections.some((s) => s.value === value);
}

export function settingsPath(section: SettingsSectionId = defaultSettingsSection): string {
  return `/settings/${section}`;
}
