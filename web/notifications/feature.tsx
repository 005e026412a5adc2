import type { AreaDescriptor } from '../shell/features';
import { ChangeDigestUpdater } from './ChangeDigestUpdater';
import { NotificationsBell } from './Notifications';

/** The notices: the bell in the top bar, and the change digest kept up to date in the background. */
export const notificationsFeature: AreaDescriptor = {
  id: 'notifications',
  background: [ChangeDigestUpdater],
  slots: { NotificationsBell },
};
