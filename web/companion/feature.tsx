import type { AreaDescriptor } from '../shell/features';
import { CompanionController } from './main/CompanionController';
import { postVessaNotice, Reminders } from './reminders/Reminders';

/**
 * Vessa's companion as the main window holds it: the controller that mirrors the day and the chat
 * to the orb, the popover and the notch and answers what they ask, the reminders' minute tick, and
 * the desktop notice other areas post through.
 */
export const companionFeature: AreaDescriptor = {
  id: 'companion',
  background: [CompanionController, Reminders],
  slots: { postVessaNotice },
};
