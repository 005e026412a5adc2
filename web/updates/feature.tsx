import { UpdateBanner } from './UpdateBanner';
import { startUpdater } from './updater';
import { updaterPieces } from './updaterSection';
import type { AreaDescriptor } from '../shell/features';

/** Updates: the banner above each page, the Updates section's updater, the checks from launch on. */
export const updatesFeature: AreaDescriptor = {
  id: 'updates',
  start: startUpdater,
  slots: { UpdateBanner, updater: updaterPieces },
};
