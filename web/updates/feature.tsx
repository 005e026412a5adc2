import { UpdateBanner } from './UpdateBanner';
import { startUpdater } from './updater';
import { updaterPieces } from './updaterSection';
import { UpdatesSettings } from './UpdatesSettings';
import type { AreaDescriptor } from '../shell/features';

/** Updates: the banner above each page, the Updates card of Settings and its updater, the checks from launch on. */
export const updatesFeature: AreaDescriptor = {
  id: 'updates',
  start: startUpdater,
  settingsSections: { updates: UpdatesSettings },
  slots: { UpdateBanner, updater: updaterPieces },
};
