// Fills the frame's seams with the areas that exist: appearance, study data, the widget file and
// the notes search. Imported once by the app root, before it renders.
import { notesSummary, searchNotes } from '../notes';
import { installUniversitySource, openWizardIfNew } from '../onboarding';
import { updaterPieces } from '../updates/updaterSection';
import { HelpPage, PrivacyPage, helpDetails, supportContextLine } from '../help';
import { UpdateBanner } from '../updates/UpdateBanner';
import { startUpdater } from '../updates/updater';
import { settingsSeams, type StudyView } from '../settings/seams';
import { AiConnection } from '../settings/AiConnection';
import { AiPage } from '../settings/AiPage';
import { useAiTone } from '../settings/aiKeys';
import { ApplyIncognitoDefault, MemorySettings } from '../settings/MemorySettings';
import { VoicePanel } from '../settings/VoicePanel';
import { aiRuleOf, isNoAiMode, setAiRule, useAiPolicy, useAiRuleOf } from '../assistant/policy';
import { aiUse } from './pieces/aiUse';
import type { AiRule } from '../ui/status';
import { getProvidersStatus, isProviderId, modelFor, subscribeProvidersStatus } from '../assistant/providers';
import { assistant } from './pieces/assistant';
import { setStudyServices, studyServices } from '../study/data/studyServices';
import { WelcomeTour, readTourSeen, tourStore } from '../onboarding/tour';
import { onboarding } from './pieces/onboarding';
import { help, type HelpPieces } from './pieces/help';
import { AtmosphereProvider, ThemeProvider, useAtmosphere } from '../appearance/ThemeProvider';
import { WidgetFileWriter } from '../settings/WidgetFileWriter';
import { CanvasTokenReminder, ConnectionsBody } from '../connections';
import { ChangeDigestUpdater, NotificationsBell, ZazProvider, useZaz } from '../study/data/studyData';
import { useZazOptional, type ZazValue } from '../study/data/ZazProvider';
import { revision } from './pieces/revision';
import { useConnectionsHealth } from '../connections/connectionHealth';
import { needsAttentionText } from '../calendar/calendarRules';
import { appearance, type AppearancePieces } from './pieces/appearance';
import { notes } from './pieces/notes';
import { settings } from './pieces/settings';
import { studyData, type FrameStudyData } from './pieces/studyData';
import { canvasGetAll } from '../platform/canvasClient';
import { canvasPage } from '../platform/canvasReads';
import { canvasCourseId } from '../platform/canvasSync';
import { connectMaterials, desktopMaterialsClient } from '../study/materials/materials';

/** The part of the study data both the frame and Settings read. */
const commonView = (zaz: ZazValue) => ({
  today: zaz.today,
  units: zaz.units,
  assessments: zaz.assessments,
  timetable: zaz.timetable,
  unitTone: (code: string) => zaz.unitTone[code] ?? null,
});

function useStudyData(): FrameStudyData {
  const zaz = useZaz();
  return {
    ...commonView(zaz),
    toastMessage: zaz.toastMessage,
    live: { state: zaz.live.state, me: zaz.live.me },
  };
}

// Looked up on each call, like every seam: the revision area may fill it after this module loads.
const noCards = () => null;
const useCardsDue = () => (revision.useCardsDue ?? noCards)();

/** What Settings and the widget file read of the study data; nothing outside its provider. */
function useSettingsStudyView(): StudyView | null {
  const zaz = useZazOptional();
  const cards = useCardsDue();
  if (!zaz) return null;
  return {
    ...commonView(zaz),
    canvasState: zaz.live.state,
    timetableError: zaz.live.timetableError,
    vault: zaz.live.vault ? { name: zaz.live.vault.name } : null,
    cardsDue: cards?.due ?? 0,
  };
}

Object.assign(appearance, {
  ThemeProvider,
  AtmosphereProvider,
  useAtmosphere: useAtmosphere as AppearancePieces['useAtmosphere'],
});
Object.assign(settings, { WidgetFileWriter, CanvasTokenReminder });
Object.assign(studyData, {
  ZazProvider,
  useStudyData,
  ChangeDigestUpdater,
  NotificationsBell,
  useConnectionsHealth,
  needsAttentionText,
});
Object.assign(notes, { searchNotes });
connectMaterials(desktopMaterialsClient({ canvasCourseId, canvasGetAll, canvasPage }));
installUniversitySource();
void openWizardIfNew();
startUpdater();
Object.assign(settingsSeams, {
  HelpPage,
  PrivacyPage,
  updater: updaterPieces,
  useStudyView: useSettingsStudyView,
  ConnectionsBody,
  AiConnection,
  useAiTone,
  AiPage,
  MemorySettings,
  VoicePanel,
});
Object.assign(help, {
  UpdateBanner,
  helpDetails,
  supportContextLine: supportContextLine as HelpPieces['supportContextLine'],
});
Object.assign(assistant, {
  useAiPolicy,
  isNoAiMode,
  ApplyIncognitoDefault,
  getProvidersStatus,
  subscribeProvidersStatus,
});
Object.assign(aiUse, { aiRuleOf, useAiRuleOf, setAiRule: (id: string, rule: AiRule) => setAiRule(id, rule) });
// The study data learns of the notes folder and the providers' models; other services stay as installed.
setStudyServices({
  ...studyServices(),
  notesSummary,
  providerDefaultModels: (p: string) =>
    isProviderId(p) ? { quick: modelFor(p, 'quick'), deep: modelFor(p, 'deep') } : null,
});
Object.assign(onboarding, {
  WelcomeTour,
  startTour: (origin: 'find' | 'settings') => tourStore.start(origin),
  readTourSeen: () => readTourSeen() !== null,
});
