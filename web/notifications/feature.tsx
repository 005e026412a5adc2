import type { AreaDescriptor } from '../shell/features';
import { NotificationsBell } from '../study/Notifications';

/** The notices of the study data, as the bell in the top bar shows them. */
export const notificationsFeature: AreaDescriptor = {
  id: 'notifications',
  slots: { NotificationsBell },
};
