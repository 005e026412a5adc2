import { UpdateBanner } from '../help/UpdateBanner';
import { startUpdater } from '../help/updater';
import { updaterPieces } from '../help/updaterPieces';
import type { AreaDescriptor } from '../shell/features';

/** Updates: the banner above each page, the Updates section's updater, the checks from launch on. */
export const updatesFeature: AreaDescriptor = {
  id: 'updates',
  start: startUpdater,
  slots: { UpdateBanner, updater: updaterPieces },
};
