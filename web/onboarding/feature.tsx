import type { ReactNode } from 'react';
import { Sparkles } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { SetupWizard } from './SetupWizard';

/** The first-run setup: full screen, out of the navigation. */
export const wizardFeature: FeatureDescriptor = {
  id: 'wizard',
  label: 'Setup',
  icon: Sparkles,
  group: 'account',
  order: 98,
  path: '/wizard',
  routes: [{ path: '/wizard', element: (<SetupWizard />) as ReactNode }],
  hidden: true,
  fullscreen: true,
};
