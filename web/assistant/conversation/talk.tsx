// The spoken conversation in the assistant's view: the hands-free loop of the sessions, fed with
// the chat controller's answers, and the button that starts it.
import { Mic } from 'lucide-react';
import { words } from '../../platform/words';
import type { TalkHandle } from '../../shell/contracts/sessions';
import { useSlot } from '../../shell/registry';
import { Button } from '../../ui/button';
import type { AssistantApi } from '../controller';
import { answerToOf } from './source';

const noMic = ['not_supported', 'permission_denied', 'restricted', 'on_device_unavailable'];

export const micAvailable = (availability: string | null) => !noMic.includes(availability ?? '');

const noTalk = (): TalkHandle | null => null;

/** The conversation over the controller: ask with the voice on, cancel is Stop, and the answer a question got. */
export function usePanelTalk(api: AssistantApi): TalkHandle | null {
  const useTalk = useSlot('useTalk');
  const useOne = useTalk ?? noTalk;
  return useOne({
    ask: (question) => api.ask(question, { voice: true }),
    cancel: api.stop,
    answerTo: (question) => answerToOf(api.chat, question, api.busy, api.artifacts),
  });
}

export function TalkButton({ conversation }: { conversation: TalkHandle }) {
  const usable = micAvailable(conversation.availability);
  return (
    <Button
      type="button"
      variant="ghost"
      size="sm"
      disabled={!usable}
      title={usable ? 'Talk to Vessa out loud' : words.micUnavailable}
      onClick={() => void conversation.start()}
    >
      <Mic aria-hidden />
      Talk to Vessa
    </Button>
  );
}
