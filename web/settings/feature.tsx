import type { ReactNode } from 'react';
import { Settings } from 'lucide-react';
import { lazyPage, lazyPart, type FeatureDescriptor } from '../shell/features';
import { AiConnection } from './AiConnection';
import { useAiKeyUnchecked, useAiTone } from '../assistant/aiKeys';
import { ApplyIncognitoDefault, MemorySettings } from './MemorySettings';
import { settingsPath } from './sections';
import { WidgetFileWriter } from './WidgetFileWriter';

const SettingsPage = lazyPage(() => import('./SettingsPage').then((m) => m.SettingsPage));
// Sections drawn only inside Settings load with it.
const AiPage = lazyPart(() => import('./AiPage').then((m) => m.AiPage));
const VoicePanel = lazyPart(() => import('./VoicePanel').then((m) => m.VoicePanel));

/** The Settings page as the feature registry lists it: hidden from the navigation, one route. */
export const settingsFeature: FeatureDescriptor = {
  id: 'settings',
  label: 'Settings',
  icon: Settings,
  group: 'account',
  order: 2,
  path: settingsPath(),
  routes: [{ path: '/settings/:section', element: (<SettingsPage />) as ReactNode }],
  hidden: true,
  activeFor: ['/settings'],
  frameBackground: [ApplyIncognitoDefault, WidgetFileWriter],
  // The AI connection's row and state stay with the AI settings they open.
  settingsSections: { aiConnection: AiConnection, ai: AiPage, memory: MemorySettings, voice: VoicePanel },
  slots: { useAiTone, useAiKeyUnchecked },
};
