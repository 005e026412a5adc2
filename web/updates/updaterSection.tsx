// The updater as the Updates section of Settings reads it.
import type { UpdaterSlot } from '../shell/contracts/updater';
import {
  canCheckForUpdate,
  canInstallUpdate,
  dragToApplicationsHint,
  installLocationNotice,
  isUpdateReady,
  updateNotice,
  updatePhaseLabel,
  type UpdaterState,
} from './updater';
import {
  MoveToApplicationsButton,
  ReleaseNotes,
  UpdateProgress,
  useInstallLocation,
  useUpdater,
} from './UpdateBanner';

const full = (view: unknown) => view as UpdaterState;

export const updaterPieces: UpdaterSlot = {
  useUpdater,
  useInstallLocation,
  canCheckForUpdate,
  canInstallUpdate,
  isUpdateReady,
  updatePhaseLabel: (state) => updatePhaseLabel(full(state)),
  updateNotice,
  installLocationNotice,
  dragToApplicationsHint,
  UpdateProgress: ({ state, className }) => <UpdateProgress state={full(state)} className={className} />,
  ReleaseNotes,
  MoveToApplicationsButton,
};
