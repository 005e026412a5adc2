// "Quiz me": today's due cards of a unit, asked and answered out loud, graded into the same
// schedules as the Revise page's review.
import { useEffect, useRef } from 'react';
import { useStore } from '../../../lib/store';
import { aiAllowedFor, mayUseAiFor, useAiAllowedFor } from '../../../assistant/policy';
import { plural } from '../../../lib/text';
import { words } from '../../../platform/words';
import type { DueCard } from '../../../shell/contracts/revision';
import { useSlot } from '../../../shell/registry';
import { useZazOptional } from '../../../study/data/ZazProvider';
import { askForUnit } from '../calls';
import { useOnce } from '../hooks';
import { AlertLine, CallButton, MicNotice, PrivacyLine, TalkAvatar, VoiceNotice } from '../parts';
import { cardMarkPrompt } from './mark';
import { SpokenQuiz } from './quiz';

const noCards = (): readonly DueCard[] | null => [];

export function QuizMe({ unit, onLive }: { unit: string; week?: number; onLive?: (live: boolean) => void }) {
  const due = (useSlot('useUnitDueCards') ?? noCards)(unit);
  const grade = useSlot('gradeCard');
  const zaz = useZazOptional();
  const aiOk = useAiAllowedFor(unit);
  const latest = useRef({ grade, assessments: zaz?.assessments ?? [] });
  latest.current = { grade, assessments: zaz?.assessments ?? [] };

  const quiz = useOnce(
    () =>
      new SpokenQuiz({
        grade: (key, g) => latest.current.grade?.(key, g),
        askAssistant: async (card, said) => {
          if (!aiAllowedFor(unit) || !(await mayUseAiFor(unit))) return null;
          return askForUnit(cardMarkPrompt(card.front, card.back, said), unit, latest.current.assessments);
        },
      }),
  );
  const s = useStore(quiz.state);
  const ear = useStore(quiz.ear.state);
  const voice = useStore(quiz.speaker.state);

  useEffect(() => {
    void quiz.ear.askAvailability();
    return () => quiz.dispose();
  }, [quiz]);
  useEffect(() => onLive?.(s.live), [s.live, onLive]);

  if (s.live) {
    return (
      <section aria-label="Quiz me" className="flex flex-col items-center gap-4">
        {s.progress && <p className="text-sm text-ink-2">{`Card ${s.progress.n} of ${s.progress.of}`}</p>}
        <TalkAvatar phase={s.phase} level={voice.level} onInterrupt={() => quiz.speaker.stop()} />
        <p className="text-md font-medium">{s.front}</p>
        {s.phase === 'listening' ? (
          <p className="text-sm text-ink-2">{ear.heard || 'Your turn. Take your time.'}</p>
        ) : (
          s.shown && <p role="status">{`${s.shown.word}. ${s.shown.back}`}</p>
        )}
        <AlertLine text={ear.error} />
        <CallButton live onPress={() => quiz.stop()} />
        <VoiceNotice />
      </section>
    );
  }

  const count = due?.length ?? 0;
  return (
    <section aria-label="Quiz me" className="flex flex-col items-center gap-4">
      <TalkAvatar phase="idle" level={0} />
      <h3 className="text-lg font-semibold">Quiz me</h3>
      {due !== null && (
        <p className="text-sm text-ink-2">
          {count > 0
            ? `${count} ${count === 1 ? 'card is' : 'cards are'} due in ${unit}. Vessa asks, you answer out loud, Vessa marks it and moves on. ${words.quizOnTheGo}`
            : `Nothing is due in ${unit} today. Cards you keep from a Learn call, or make from your notes, turn up here.`}
        </p>
      )}
      {s.lastCount !== null && <p role="status">{`Last quiz: ${plural(s.lastCount, 'card')} reviewed.`}</p>}
      {count > 0 && (
        <>
          <CallButton live={false} label="Start the quiz" onPress={() => void quiz.start(due ?? [])} />
          {aiOk && (
            <PrivacyLine
              sent={`Only when ${words.theComputer} can't mark an answer, the card and what you said`}
              purpose="to mark it"
            />
          )}
        </>
      )}
      <AlertLine text={ear.error} />
      <MicNotice availability={ear.availability} />
      <VoiceNotice />
    </section>
  );
}
