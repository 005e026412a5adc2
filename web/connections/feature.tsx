import { useConnectionsHealth } from './connectionHealth';
import { CanvasTokenExpiryNotice, CanvasTokenReminder, ConnectionsBody } from '.';
import type { AreaDescriptor } from '../shell/features';

/** The connections: their rows in Settings, their summary in the top bar, the token reminder and Today's token notice. */
export const connectionsFeature: AreaDescriptor = {
  id: 'connections',
  background: [CanvasTokenReminder],
  settingsSections: { connections: ConnectionsBody },
  slots: { useConnectionsHealth, CanvasTokenExpiryNotice },
};
