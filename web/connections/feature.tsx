import { useConnectionsHealth } from './connectionHealth';
import { CanvasTokenReminder, ConnectionsBody } from '.';
import type { AreaDescriptor } from '../shell/features';

/** The connections: their rows in Settings, their summary in the top bar and the token reminder. */
export const connectionsFeature: AreaDescriptor = {
  id: 'connections',
  background: [CanvasTokenReminder],
  settingsSections: { connections: ConnectionsBody },
  slots: { useConnectionsHealth },
};
