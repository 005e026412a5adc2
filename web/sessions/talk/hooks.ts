// The spoken modes' hooks: each wraps one plain object for the view's life and draws its store.
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useZazOptional } from '../../study/data/ZazProvider';
import { aiRuleLinesOf } from '../../revision/aiGate';
import { readVoicePrefs, speak } from '../../voice';
import { speechApi, type Availability } from '../dictation';
import { Ear, type EarDone } from './ear';
import { Speaker } from './speaker';
import { SpokenChat } from './spokenChat';
import { TalkLoop, type AnswerSource } from './talkLoop';
import { thinkingTone } from './tone';

/** One object made on the first render and kept for the component's life. */
export function useOnce<T>(make: () => T): T {
  const ref = useRef<T | null>(null);
  if (ref.current === null) ref.current = make();
  return ref.current;
}

/** Whether this computer can hear speech; null until it has said. */
export function useSpeechAvailability(): Availability | null {
  const [availability, setAvailability] = useState<Availability | null>(null);
  useEffect(() => {
    let live = true;
    speechApi.availability().then(
      (a) => live && setAvailability(a),
      () => live && setAvailability('not_supported'),
    );
    return () => {
      live = false;
    };
  }, []);
  return availability;
}

export function useEar(onDone: EarDone, quietMs = 2000) {
  const ear = useOnce(() => new Ear(onDone, quietMs));
  ear.onDone = onDone;
  ear.quietMs = quietMs;
  const s = useSyncExternalStore(ear.state.subscribe, ear.state.get, ear.state.get);
  useEffect(() => {
    void ear.askAvailability();
    return () => ear.close();
  }, [ear]);
  return {
    ...s,
    listen: () => ear.listen(),
    done: () => ear.done(),
    close: () => ear.close(),
  };
}

export function useSpeaker() {
  const speaker = useOnce(() => new Speaker());
  const s = useSyncExternalStore(speaker.state.subscribe, speaker.state.get, speaker.state.get);
  useEffect(() => () => speaker.close(), [speaker]);
  return {
    speaker,
    level: s.level,
    sentence: s.sentence,
    say: (text: string) => speaker.say(text),
    stream: (onSentence?: (sentence: string) => void) => speaker.stream(onSentence),
    stop: () => speaker.stop(),
  };
}

export function useSpokenChat(
  brief: (material: string) => string,
  opener: string,
  unit?: string,
  week?: number,
) {
  const zaz = useZazOptional();
  const assessments = useRef(zaz?.assessments ?? []);
  assessments.current = zaz?.assessments ?? [];
  const chat = useOnce(
    () =>
      new SpokenChat(opener, {
        unit: unit ?? null,
        week: week ?? null,
        rules: () => aiRuleLinesOf(assessments.current),
      }),
  );
  const s = useSyncExternalStore(chat.state.subscribe, chat.state.get, chat.state.get);
  const ear = useSyncExternalStore(chat.ear.state.subscribe, chat.ear.state.get, chat.ear.state.get);
  const voice = useSyncExternalStore(
    chat.speaker.state.subscribe,
    chat.speaker.state.get,
    chat.speaker.state.get,
  );
  useEffect(() => {
    void chat.ear.askAvailability();
    return () => chat.dispose();
  }, [chat]);
  return {
    ...s,
    heard: ear.heard,
    ear,
    level: voice.level,
    sentence: voice.sentence,
    begin: (material: string) => chat.begin(brief(material)),
    interrupt: () => chat.interrupt(),
    send: (text: string) => chat.send(text),
    end: () => chat.end(),
  };
}

export function useTalk(source: AnswerSource) {
  const loop = useOnce(() => new TalkLoop(source, new speak(readVoicePrefs)));
  const s = useSyncExternalStore(loop.subscribe, loop.get, loop.get);
  const availability = useSpeechAvailability();
  loop.setSource(source);
  useEffect(() => loop.update());
  useEffect(() => () => loop.dispose(), [loop]);
  const toning = s.phase === 'thinking' && s.reply === '';
  useEffect(() => (toning ? thinkingTone() : undefined), [toning]);
  return {
    ...s,
    on: s.phase !== 'off',
    availability,
    start: () => loop.start(),
    end: () => loop.end(),
    interrupt: () => loop.interrupt(),
    fail: (message: string) => loop.fail(message),
  };
}

export type Talk = ReturnType<typeof useTalk>;
