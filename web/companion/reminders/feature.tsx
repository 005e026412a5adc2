import type { AreaDescriptor } from '../../shell/features';
import { postVessaNotice, Reminders } from './Reminders';

/** Vessa's reminders: the minute tick in the main window, and the desktop notice other areas post through. */
export const remindersFeature: AreaDescriptor = {
  id: 'reminders',
  background: [Reminders],
  slots: { postVessaNotice },
};
