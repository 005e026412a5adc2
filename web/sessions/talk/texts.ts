// The spoken modes' sentences that several views share.
import { words } from '../../platform/words';

export const micDeniedText = words.talkMicDenied;
export const micStoppedTalkText = 'The microphone stopped. Press Talk to try again.';
