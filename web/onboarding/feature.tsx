import type { ReactNode } from 'react';
import { Sparkles } from 'lucide-react';
import { lazyPage, type AreaDescriptor, type FeatureDescriptor } from '../shell/features';
import { openWizardIfNew } from './setupStore';
import { readTourSeen, tourStore, WelcomeTour } from './tour';
import { installUniversitySource } from '../study/terms/universities';

const SetupWizard = lazyPage(() => import('./SetupWizard').then((m) => m.SetupWizard));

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

/** The welcome tour over the frame, the university in force, and the wizard opened on a first run. */
export const onboardingFeature: AreaDescriptor = {
  id: 'onboarding',
  frameBackground: [WelcomeTour],
  start: (slots) => {
    installUniversitySource();
    void openWizardIfNew(slots);
  },
  slots: {
    startTour: (origin) => tourStore.start(origin),
    readTourSeen: () => readTourSeen() !== null,
  },
};
