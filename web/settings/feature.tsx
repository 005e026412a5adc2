import type { ReactNode } from 'react';
import { Settings } from 'lucide-react';
import { SettingsPage } from './SettingsPage';
import { settingsPath } from './sections';

/** The Settings page as the feature registry lists it: hidden from the navigation, one route. */
export const settingsFeature = {
  id: 'settings',
  label: 'Settings',
  icon: Settings,
  group: 'account',
  order: 2,
  path: settingsPath(),
  routes: [{ path: '/settings/:section', element: (<SettingsPage />) as ReactNode }],
  hidden: true,
  activeFor: ['/settings'],
} as const;
