import { ShieldCheck } from 'lucide-react';
import type { FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';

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
