// "Talk with Vessa" under a unit week: the chooser of spoken modes and the open mode above it.
import { BookOpen, Mic, Presentation } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { useSearchParams } from 'react-router';
import { useAiPolicy } from '../../assistant/policy';
import { cn } from '../../ui/cn';
import { weekCall } from './calls';
import { QuizMe } from './cards/QuizMe';
import {
  activeTalkChoice,
  shownGroups,
  type TalkChoiceId,
  type TalkGroupId,
  type TalkModeProps,
} from './choices';
import { Memorise } from './memorise/Memorise';
import { PresentationRehearsal } from './rehearse/PresentationRehearsal';
import { SpokenCall } from './SpokenCall';
import { weekMaterial } from './weekMaterial';

type TalkModeView = (props: TalkModeProps) => ReactNode;

const modeViews: Record<Exclude<TalkChoiceId, 'explain' | 'teachback'>, TalkModeView> = {
  memorise: Memorise,
  present: PresentationRehearsal,
  quiz: QuizMe,
};

const groupIcons: Record<TalkGroupId, typeof Mic> = {
  learn: BookOpen,
  memorise: Mic,
  practice: Presentation,
};

export function TalkPanel({ unit, week, initial }: { unit: string; week: number; initial?: TalkChoiceId }) {
  const { noAi } = useAiPolicy();
  const [params, setParams] = useSearchParams();
  const [live, setLive] = useState(false);
  const groups = useMemo(() => shownGroups(noAi), [noAi]);
  const active = activeTalkChoice(params.get('talk'), groups, noAi, initial);
  if (!active) return null;

  const choose = (id: TalkChoiceId) =>
    setParams(
      (p) => {
        const next = new URLSearchParams(p);
        next.set('talk', id);
        return next;
      },
      { replace: true },
    );

  let view: ReactNode = null;
  if (active === 'explain' || active === 'teachback') {
    view = (
      <SpokenCall
        key={`${active}|${unit}|${week}`}
        call={weekCall(active, unit, week, () => weekMaterial(unit, week))}
        unit={unit}
        week={week}
        onLive={setLive}
      />
    );
  } else {
    const Mode = modeViews[active];
    view = <Mode key={unit} unit={unit} week={week} onLive={setLive} />;
  }

  return (
    <section aria-label="Talk with Vessa" className="flex flex-col gap-4">
      {view}
      {!live && (
        <div role="group" aria-label="What kind of call" className="flex flex-col gap-2">
          {groups.map((g) => {
            const Icon = groupIcons[g.id];
            const open = g.choices.some((c) => c.id === active);
            return (
              <div key={g.id}>
                <button
                  type="button"
                  aria-pressed={open}
                  onClick={() => choose(g.choices[0].id)}
                  className={cn('flex items-center gap-2 rounded-lg px-3 py-2 text-left', open && 'bg-hover')}
                >
                  <Icon className="size-4" aria-hidden />
                  <span className="font-semibold">{g.title}</span>
                  <span className="text-sm text-ink-2">{g.line}</span>
                </button>
                {open && g.choices.length > 1 && (
                  <div role="group" aria-label={`${g.title} options`} className="ml-6 flex gap-2">
                    {g.choices.map((c) => (
                      <button
                        key={c.id}
                        type="button"
                        aria-pressed={c.id === active}
                        onClick={() => choose(c.id)}
                        className={cn('rounded-md px-2 py-1 text-sm', c.id === active && 'bg-hover')}
                      >
                        {c.title}
                        {c.line && <span className="block text-xs text-ink-2">{c.line}</span>}
                      </button>
                    ))}
                  </div>
                )}
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
