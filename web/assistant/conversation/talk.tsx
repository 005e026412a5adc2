// The spoken conversation in the assistant's view: the hands-free loop of the sessions, fed with
// the chat controller's answers, and the button that starts it.
import { Mic } from 'lucide-react';
import { words } from '../../platform/words';
import type { AnswerSource, Talk } from '../../shell/contracts/sessions';
import { useSlot } from '../../shell/registry';
import { Button } from '../../ui/button';
import type { AssistantApi } from '../controller';
import { answerToOf } from './source';

const noMic = ['not_supported', 'permission_denied', 'restricted', 'on_device_unavailable'];

export const micAvailable = (availability: string | null) => !noMic.includes(availability ?? '');

const noTalk = (): Talk | null => null;

type ChatView = Pick<AssistantApi, 'chat' | 'busy' | 'artifacts' | 'ask' | 'stop'>;

/** What the conversation asks of the chat: ask with the voice on, cancel is Stop, and the answer a question got. */
export function panelAnswerSource(chat: () => ChatView): AnswerSource {
  return {
    ask: (question) => chat().ask(question, { voice: true }),
    cancel: () => chat().stop(),
    answerTo: (question) => {
      const c = chat();
      return answerToOf(c.chat, question, c.busy, c.artifacts);
    },
  };
}

export function usePanelTalk(api: AssistantApi): Talk | null {
  const useTalk = useSlot('useTalk');
  const useOne = useTalk ?? noTalk;
  return useOne(panelAnswerSource(() => api));
}

export function TalkButton({
  conversation,
}: {
  conversation: { availability: string | null; start: () => unknown };
}) {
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
