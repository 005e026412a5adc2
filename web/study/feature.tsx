import type { AreaDescriptor } from '../shell/features';
import { ChangeDigestUpdater } from './ChangeDigestUpdater';
import { canvasGetAll } from './canvasClient';
import { canvasPage } from './canvasReads';
import { canvasCourseId } from './canvasSync';
import { useFrameStudyData, useSettingsStudyView } from './frameViews';
import { connectMaterials, desktopMaterialsClient } from './materials';
import { ZazProvider } from './ZazProvider';

/** The study data: its provider around the app, the digest kept up to date, and what the frame reads. */
export const studyDataFeature: AreaDescriptor = {
  id: 'study-data',
  Provider: ZazProvider,
  background: [ChangeDigestUpdater],
  // The course materials reach the platform through the study data's own client.
  start: () => connectMaterials(desktopMaterialsClient({ canvasCourseId, canvasGetAll, canvasPage })),
  slots: { useStudyData: useFrameStudyData, useSettingsStudyView },
};
