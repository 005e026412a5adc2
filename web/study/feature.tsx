import { canvasGetAll } from '../platform/canvasClient';
import { canvasPage } from '../platform/canvasReads';
import { canvasCourseId } from '../platform/canvasSync';
import type { AreaDescriptor } from '../shell/features';
import { useFrameStudyData, useSettingsStudyView } from './data/frameViews';
import { ZazProvider } from './data/ZazProvider';
import { connectMaterials, desktopMaterialsClient } from './materials/materials';
import { classItemsOn } from './timetable/classes';

/** The study data: its provider around the app and what the frame and Settings read of it. */
export const studyDataFeature: AreaDescriptor = {
  id: 'study-data',
  Provider: ZazProvider,
  // The course materials reach the platform through the study data's own client.
  start: () => connectMaterials(desktopMaterialsClient({ canvasCourseId, canvasGetAll, canvasPage })),
  slots: { useStudyData: useFrameStudyData, useSettingsStudyView, classItemsOn },
};
