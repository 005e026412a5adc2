// What the assistant lends the frame beside the panel: the sidebar's avatar button over the chat's
// state, and asking from a page that only knows the question.
import { useEffect, useSyncExternalStore } from 'react';
import type { VessaButtonProps } from '../../shell/contracts/assistant';
import { useOpenAssistant } from '../../shell/layout/assistantOpen';
import { createStore } from '../../lib/store';
import { useZaz } from '../../study/data/ZazProvider';
import { VessaButton } from '../avatar/VessaButton';
import { useAssistantPending } from '../controller';
import { useAiPolicy } from '../policy';

export function FrameVessaButton({ open, onToggle, onPage, ref }: VessaButtonProps) {
  const pending = useAssistantPending();
  const { noAi } = useAiPolicy();
  const name = useZaz((z) => z.live.me?.name ?? null);
  return (
    <span data-tour="vessa-avatar" className="inline-flex">
      <VessaButton
        ref={ref}
        open={open}
        onToggle={onToggle}
        onPage={onPage}
        onFocusPage={() =>
          document
            .querySelector<HTMLTextAreaElement>('[data-slot=conversation][data-variant=page] textarea')
            ?.focus()
        }
        pending={pending}
        noAi={noAi}
        tourShowing={!!document.querySelector('[data-tour-overlay]')}
        firstName={name ? name.trim().split(/\s+/)[0] : null}
      />
    </span>
  );
}

// A question from a page outside the frame's context waits here until the frame opens the panel with it.
const asked = createStore<string[]>([]);

export function askAssistant(text: string): void {
  asked.set([...asked.get(), text]);
}

export function AskedQuestions() {
  const open = useOpenAssistant();
  const waiting = useSyncExternalStore(asked.subscribe, asked.get, asked.get);
  useEffect(() => {
    if (!waiting.length) return;
    const text = waiting[waiting.length - 1];
    asked.set([]);
    open({ where: 'panel', draft: text });
  }, [waiting, open]);
  return null;
}
