// Every area of the main window, in this order: the study data, the pages (today, calendar,
// deadlines, units, study, settings, privacy, wizard) and the areas that lend without a page. An area
// that is not built has no entry, so the frame never links to a page that is missing and a slot
// no area fills is simply absent. Providers nest and start functions run in this order.
import { appearanceFeature } from '../appearance/feature';
import { assistantFeature } from '../assistant/feature';
import { brainFeature } from '../brain/feature';
import { calendarFeature } from '../calendar/feature';
import { remindersFeature } from '../companion/reminders/feature';
import { connectionsFeature } from '../connections/feature';
import { deadlinesFeature } from '../deadlines/feature';
import { helpFeature, privacyFeature } from '../help/feature';
import { notesFeature } from '../notes/feature';
import { notificationsFeature } from '../notifications/feature';
import { onboardingFeature, wizardFeature } from '../onboarding/feature';
import { revisionFeature } from '../revision/feature';
import { sessionsFeature } from '../sessions/feature';
import { settingsFeature } from '../settings/feature';
import { studyDataFeature } from '../study/feature';
import { studyFeature } from '../studypage/feature';
import { todayFeature } from '../today/feature';
import { unitsFeature } from '../units/feature';
import { marksFeature } from '../units/marksFeature';
import { updatesFeature } from '../updates/feature';
import { voiceFeature } from '../voice/feature';
import { workspaceFeature } from '../workspace/feature';
import { wrapFeatureRoutes, type AreaDescriptor } from '../shell/features';

export const registeredFeatures: readonly AreaDescriptor[] = [
  appearanceFeature,
  studyDataFeature,
  todayFeature,
  calendarFeature,
  deadlinesFeature,
  unitsFeature,
  marksFeature,
  studyFeature,
  workspaceFeature,
  sessionsFeature,
  settingsFeature,
  privacyFeature,
  wizardFeature,
  onboardingFeature,
  notificationsFeature,
  remindersFeature,
  connectionsFeature,
  assistantFeature,
  notesFeature,
  brainFeature,
  revisionFeature,
  voiceFeature,
  helpFeature,
  updatesFeature,
];

/** The registry as the tree reads it: every page, hero and card in its own error boundary. */
export const appFeatures: readonly AreaDescriptor[] = wrapFeatureRoutes(registeredFeatures);
