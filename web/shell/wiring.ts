// Fills the frame's seams with the areas that exist: appearance, study data, the widget file and
// the notes search. Imported once by the app root, before it renders.
import { searchNotes } from '../notes';
import { installUniversitySource, openWizardIfNew } from '../onboarding';
import { updaterPieces } from '../help/updaterPieces';
import { HelpPage, PrivacyPage, UpdateBanner, helpDetails, supportContextLine } from '../help';
import { settingsSeams } from '../settings/seams';
import { WelcomeTour, readTourSeen, tourStore } from '../onboarding/tour';
import { onboarding } from './pieces/onboarding';
import { help, type HelpPieces } from './pieces/help';
import { AtmosphereProvider, ThemeProvider, useAtmosphere } from '../settings/ThemeProvider';
import { WidgetFileWriter } from '../settings/WidgetFileWriter';
import { ChangeDigestUpdater, NotificationsBell, ZazProvider, useZaz } from '../study/studyData';
import { appearance, type AppearancePieces } from './pieces/appearance';
import { notes } from './pieces/notes';
import { settings } from './pieces/settings';
import { studyData, type FrameStudyData } from './pieces/studyData';

function useStudyData(): FrameStudyData {
  const zaz = useZaz();
  return {
    today: zaz.today,
    units: zaz.units,
    assessments: zaz.assessments,
    timetable: zaz.timetable,
    unitTone: (code) => zaz.unitTone[code] ?? null,
    toastMessage: zaz.toastMessage,
    live: { state: zaz.live.state, me: zaz.live.me },
  };
}

Object.assign(appearance, {
  ThemeProvider,
  AtmosphereProvider,
  useAtmosphere: useAtmosphere as AppearancePieces['useAtmosphere'],
});
Object.assign(settings, { WidgetFileWriter });
Object.assign(studyData, { ZazProvider, useStudyData, ChangeDigestUpdater, NotificationsBell });
Object.assign(notes, { searchNotes });
installUniversitySource();
void openWizardIfNew();
Object.assign(settingsSeams, { HelpPage, PrivacyPage, updater: updaterPieces });
Object.assign(help, {
  UpdateBanner,
  helpDetails,
  supportContextLine: supportContextLine as HelpPieces['supportContextLine'],
});
Object.assign(onboarding, {
  WelcomeTour,
  startTour: (origin: 'find' | 'settings') => tourStore.start(origin),
  readTourSeen: () => readTourSeen() !== null,
});
