import type { AreaDescriptor } from '../shell/features';
import { useTalk } from './talk/hooks';
import { TalkButton, TalkStage } from './talk/TalkStage';

/**
 * The hands-free conversation lent to a host that answers elsewhere: the popover, whose answers
 * come from the main window. Kept apart from the sessions' pages so a surface loads only this.
 */
export const talkFeature: AreaDescriptor = {
  id: 'talk',
  slots: { useTalk, TalkButton, TalkStage },
};
