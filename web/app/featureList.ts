// The pages of the main window, in this order: today, calendar, deadlines, study, units, revise,
// brain, vessa, settings, marks, privacy, wizard. Each page's own area adds its descriptor here;
// a page that is not built yet has no entry, so the frame never links to a page that is missing.
import { calendarFeature } from '../calendar/feature';
import { deadlinesFeature } from '../deadlines/feature';
import { privacyFeature } from '../help/feature';
import { wizardFeature } from '../onboarding/feature';
import { settingsFeature } from '../settings/feature';
import { todayFeature } from '../today/feature';
import { unitsFeature } from '../units/feature';
import { wrapFeatureRoutes, type FeatureDescriptor } from '../shell/features';

export const registeredFeatures: readonly FeatureDescriptor[] = [
  todayFeature,
  calendarFeature,
  deadlinesFeature,
  unitsFeature,
  settingsFeature,
  privacyFeature,
  wizardFeature,
];

/** The registry as the tree reads it: every page, hero and card in its own error boundary. */
export const appFeatures: readonly FeatureDescriptor[] = wrapFeatureRoutes(registeredFeatures);
