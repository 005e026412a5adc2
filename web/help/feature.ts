import { ShieldCheck } from 'lucide-react';
import { lazyPart, type AreaDescriptor, type FeatureDescriptor } from '../shell/features';
import type { HelpSlots } from '../shell/contracts/help';
import { paths } from '../shell/paths';
import { helpDetails, supportContextLine } from './help';

// Drawn only inside Settings, so their code loads there.
const HelpPage = lazyPart(() => import('./HelpPage').then((m) => m.HelpPage));
const PrivacyPage = lazyPart(() => import('./PrivacyPage').then((m) => m.PrivacyPage));

/** Privacy is shown inside Settings; the registry lists it so search and titles can find it. */
export const privacyFeature: FeatureDescriptor = {
  id: 'privacy',
  label: 'Privacy',
  icon: ShieldCheck,
  group: 'account',
  order: 3,
  path: paths.settings('privacy'),
  routes: [],
  hidden: true,
};

/** Help: its Settings sections and the support details put in front of a copied error. */
export const helpFeature: AreaDescriptor = {
  id: 'help',
  settingsSections: { help: HelpPage, privacy: PrivacyPage },
  slots: {
    helpDetails,
    supportContextLine: supportContextLine as HelpSlots['supportContextLine'],
  },
};
