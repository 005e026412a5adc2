// The call screen of the explain, teach-back and examiner calls: start, the live call, and the
// end view with the transcript kept and the cards worth keeping.
import { useEffect, useState } from 'react';
import { fileCards } from '../../revision/sets';
import { dayOf } from '../../revision/schedule';
import { Button } from '../../ui/button';
import type { CallDescription } from './calls';
import { useSpokenChat } from './hooks';
import {
  AlertLine,
  CallButton,
  MicNotice,
  PrivacyLine,
  TalkAvatar,
  TalkCaption,
  TurnList,
  VoiceNotice,
} from './parts';
import { keptInText, saveTalkTranscript, talkTranscriptNote, type Turn } from './transcript';

const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** The end view's line about the transcript; nothing outside the app, where none is kept. */
export async function keepCall(
  unit: string,
  week: number,
  title: string,
  turns: readonly Turn[],
  time: number,
  save: typeof saveTalkTranscript = saveTalkTranscript,
): Promise<string | null> {
  if (turns.length < 2) return null;
  try {
    const path = await save(unit, week, talkTranscriptNote(unit, week, title, turns, time), time);
    return path ? `Call ended. ${keptInText(path)}.` : null;
  } catch (e) {
    return `Call ended. The transcript could not be kept: ${messageOf(e)}.`;
  }
}

type KeepState = 'saving' | 'kept';

export function SpokenCall({
  call,
  unit,
  week,
  onLive,
  onClose,
}: {
  call: CallDescription;
  unit: string;
  week: number;
  onLive?: (live: boolean) => void;
  onClose?: () => void;
}) {
  const chat = useSpokenChat(call.brief, call.opener, unit, week);
  const [ended, setEnded] = useState<{ turns: Turn[]; line: string | null } | null>(null);
  const [loading, setLoading] = useState(false);
  const [keeping, setKeeping] = useState<Record<number, KeepState>>({});
  const live = chat.started;

  useEffect(() => onLive?.(live), [live, onLive]);

  async function start() {
    setLoading(true);
    setEnded(null);
    setKeeping({});
    let material = '';
    try {
      material = await call.material();
    } catch {
      material = '';
    }
    setLoading(false);
    chat.begin(material);
  }

  async function end() {
    const turns = chat.end();
    setEnded({ turns, line: null });
    const line = await keepCall(unit, week, call.title, turns, Date.now());
    setEnded({ turns, line });
  }

  async function keep(i: number, turn: Turn) {
    if (!turn.card) return;
    setKeeping((k) => ({ ...k, [i]: 'saving' }));
    try {
      await fileCards(
        { unit, week, stream: 'lecture', source: `Talk with Vessa, ${unit} week ${week}` },
        [turn.card],
        dayOf(new Date()),
      );
      setKeeping((k) => ({ ...k, [i]: 'kept' }));
    } catch {
      setKeeping(({ [i]: _, ...rest }) => rest);
    }
  }

  const writing = chat.reply !== '';
  const error = chat.error ?? chat.ear.error;

  if (live) {
    return (
      <section aria-label={call.title} className="flex flex-col items-center gap-4">
        <TalkAvatar phase={chat.phase} level={chat.level} onInterrupt={chat.interrupt} writing={writing} />
        <TalkCaption
          phase={chat.phase}
          sentence={chat.sentence}
          turns={chat.turns}
          heard={chat.heard}
          reply={chat.reply}
        />
        <AlertLine text={error} />
        <CallButton live onPress={() => void end()} />
        <VoiceNotice />
      </section>
    );
  }

  const cards = call.cards && ended ? ended.turns.map((t, i) => [t, i] as const).filter(([t]) => t.card) : [];
  return (
    <section aria-label={call.title} className="flex flex-col items-center gap-4">
      <TalkAvatar phase="idle" level={0} />
      <h3 className="text-lg font-semibold">{call.title}</h3>
      <p className="text-sm text-ink-2">{call.intro}</p>
      <CallButton live={false} onPress={() => void start()} disabled={loading} />
      <PrivacyLine sent={`${call.materialLabel} and what you say, as text,`} />
      <MicNotice availability={chat.ear.availability} />
      <VoiceNotice />
      <AlertLine text={error} />
      {onClose && (
        <Button variant="ghost" onClick={onClose}>
          Back to your run
        </Button>
      )}
      {ended && (
        <div className="flex w-full flex-col gap-3">
          {ended.line && <p role="status">{ended.line}</p>}
          {cards.length > 0 && (
            <div>
              <h4 className="font-semibold">Worth keeping as cards</h4>
              <ul>
                {cards.map(([turn, i]) => (
                  <li key={i} className="flex items-center justify-between gap-2">
                    <span>{turn.card!.front}</span>
                    {keeping[i] === 'kept' ? (
                      <span className="text-sm text-ink-2">Kept for Revise</span>
                    ) : (
                      <Button size="sm" disabled={keeping[i] === 'saving'} onClick={() => void keep(i, turn)}>
                        Keep
                      </Button>
                    )}
                  </li>
                ))}
              </ul>
            </div>
          )}
          {ended.turns.length > 0 && (
            <details>
              <summary>The conversation</summary>
              <TurnList turns={ended.turns} />
            </details>
          )}
        </div>
      )}
    </section>
  );
}
