// The popover's side of the hands-free conversation: the question goes to the main window, and
// the answer is read from the chat it mirrors back.
import { useEffect, useMemo, useRef } from 'react';
import { useSlot } from '../../shell/registry';
import type { AnswerSource, Talk } from '../../shell/contracts/sessions';
import { refreshVoiceStatus } from '../../voice';
import { sendIntent } from '../bridge';
import { answerTo } from './answers';
import type { PopoverController } from './controller';

const noTalk = (): Talk | null => null;

export function usePopoverTalk(c: PopoverController): Talk | null {
  const chat = useRef(c.chat);
  chat.current = c.chat;
  const send = useRef(c.send);
  send.current = c.send;
  const source = useMemo<AnswerSource>(
    () => ({
      ask: (text) => send.current(text, false, true),
      cancel: () => void sendIntent({ kind: 'stop' }),
      answerTo: (question) => answerTo(chat.current, question),
    }),
    [],
  );
  const useTalk = useSlot('useTalk') ?? noTalk;
  const talk = useTalk(source);

  useEffect(() => {
    void refreshVoiceStatus();
  }, []);

  const on = talk?.on ?? false;
  const fail = useRef(talk?.fail);
  fail.current = talk?.fail;
  const end = useRef(talk?.end);
  end.current = talk?.end;

  // What went wrong in the main window is what the conversation says went wrong.
  const said = c.said;
  useEffect(() => {
    if (on && said?.text) fail.current?.(said.text);
  }, [said, on]);

  // A hidden popover is no place to keep talking.
  useEffect(() => {
    if (!on) return;
    const hidden = () => {
      if (document.visibilityState === 'hidden') end.current?.();
    };
    document.addEventListener('visibilitychange', hidden);
    return () => document.removeEventListener('visibilitychange', hidden);
  }, [on]);
  return talk;
}
