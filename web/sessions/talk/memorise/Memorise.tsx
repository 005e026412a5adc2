// Memorise mode: paste a script, learn it line by line with fading help, then say it all from
// memory. Everything is judged on this computer; the run is kept per unit.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from '../../../lib/store';
import { Button } from '../../../ui/button';
import { Textarea } from '../../../ui/field';
import { SegmentedControl } from '../../../ui/segmented';
import { plural } from '../../../lib/text';
import type { TalkModeProps } from '../choices';
import { useOnce } from '../hooks';
import { AlertLine, CallButton, MicNotice, TalkAvatar, VoiceNotice } from '../parts';
import { weekMaterial } from '../weekMaterial';
import { newRun, type MemoriseRun, type WordOp } from './align';
import { MemoriseDrill } from './drill';
import { readMemorise, writeMemorise } from './progress';
import { cueNames, lineHint, scriptLines } from './script';

/** The week's material as a script: the section labels of the sessions left out. */
export function materialAsScript(material: string): string {
  return material.replace(/^(?:Lecture notes:|Lecture transcript:|Tutorial attempt:)\n/gm, '');
}

export function AlignedText({ ops }: { ops: readonly WordOp[] }) {
  return (
    <p className="leading-relaxed">
      {ops.map((op, i) => {
        const gap = i > 0 ? ' ' : '';
        switch (op.kind) {
          case 'match':
            return <span key={i}>{gap + op.word}</span>;
          case 'miss':
            return (
              <span key={i}>
                {gap}
                <span title="Missed" className="text-warning underline">
                  {op.word}
                </span>
              </span>
            );
          case 'swap':
            return (
              <span key={i} title={`You said "${op.said}"`}>
                {gap}
                <span className="text-warning">{op.word}</span>{' '}
                <s className="text-xs text-ink-3">{op.said}</s>
              </span>
            );
          default:
            return (
              <span key={i}>
                {gap}
                <s title="Not in the script" className="text-xs text-ink-3">
                  {op.said}
                </s>
              </span>
            );
        }
      })}
    </p>
  );
}

const percent = (score: number) => `${Math.round(score * 100)}% word for word`;

type Practice = 'lines' | 'whole';

export function Memorise({ unit, week, onLive }: TalkModeProps) {
  const stored = useMemo(() => readMemorise(unit), [unit]);
  const [text, setText] = useState(stored?.text ?? '');
  const [run, setRun] = useState<MemoriseRun | null>(stored?.run ?? null);
  const [setup, setSetup] = useState(!stored);
  const [practice, setPractice] = useState<Practice>('lines');
  const [filling, setFilling] = useState(false);
  const lines = useMemo(() => scriptLines(text), [text]);

  // The drill reads the newest lines and run through refs, so one drill serves the view's life.
  const latest = useRef({ lines, run, text });
  latest.current = { lines, run, text };
  const drill = useOnce(
    () =>
      new MemoriseDrill(() => latest.current.lines, {
        get: () => latest.current.run,
        set: (next) => {
          latest.current.run = next;
          writeMemorise(unit, latest.current.text, next);
          setRun(next);
        },
      }),
  );
  const s = useStore(drill.state);
  const ear = useStore(drill.ear.state);
  const voice = useStore(drill.speaker.state);

  useEffect(() => {
    void drill.ear.askAvailability();
    return () => drill.dispose();
  }, [drill]);
  useEffect(() => onLive?.(s.live), [s.live, onLive]);
  useEffect(() => writeMemorise(unit, text, run), [unit, text, run]);

  const start = () => {
    const fresh = newRun(lines);
    latest.current.run = fresh;
    setRun(fresh);
    setPractice('lines');
    setSetup(false);
  };

  const fill = async () => {
    setFilling(true);
    try {
      setText(materialAsScript(await weekMaterial(unit, week)));
    } finally {
      setFilling(false);
    }
  };

  if (setup || !run) {
    return (
      <section aria-label="Memorise" className="flex flex-col gap-3">
        <p className="text-sm text-ink-2">{`${unit} · Week ${week}`}</p>
        <h3 className="text-lg font-semibold">Memorise</h3>
        <p className="text-sm text-ink-2">
          Paste a script, a speech or anything you need word for word. Vessa reads a line, you say it back,
          and the help fades until you can say it from memory.
        </p>
        <Textarea
          aria-label="Your script"
          placeholder="Paste your script here"
          rows={8}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        <div className="flex flex-wrap gap-2">
          <Button disabled={lines.length === 0} onClick={start}>
            {`Start learning ${plural(lines.length, 'line')}`}
          </Button>
          <Button variant="secondary" disabled={filling} onClick={() => void fill()}>
            {`Use my week ${week} notes`}
          </Button>
          {run && (
            <Button variant="ghost" onClick={() => setSetup(false)}>
              Back to my run
            </Button>
          )}
        </div>
      </section>
    );
  }

  const learnt = run.lines.filter((l) => l.mastered).length;
  const error = ear.error;
  return (
    <section aria-label="Memorise" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <SegmentedControl
          label="How to practise"
          value={practice}
          options={[
            { value: 'lines', label: 'Line by line' },
            { value: 'whole', label: 'Whole thing' },
          ]}
          onChange={(p) => {
            drill.stop();
            setPractice(p);
          }}
        />
        <Button
          variant="ghost"
          onClick={() => {
            drill.stop();
            setSetup(true);
          }}
        >
          Change script
        </Button>
      </div>
      {practice === 'lines' ? (
        <LineByLine
          run={run}
          lines={lines}
          drill={drill}
          state={s}
          heard={ear.heard}
          level={voice.level}
          learnt={learnt}
        />
      ) : (
        <WholeThing drill={drill} state={s} heard={ear.heard} lines={lines} />
      )}
      <AlertLine text={error} />
      <MicNotice availability={ear.availability} />
      <VoiceNotice />
    </section>
  );
}

type DrillView = ReturnType<MemoriseDrill['state']['get']>;

function LineByLine({
  run,
  lines,
  drill,
  state,
  heard,
  level,
  learnt,
}: {
  run: MemoriseRun;
  lines: ReturnType<typeof scriptLines>;
  drill: MemoriseDrill;
  state: DrillView;
  heard: string;
  level: number;
  learnt: number;
}) {
  const shownId = state.line ?? run.queue[0] ?? null;
  const line = lines.find((l) => l.id === shownId) ?? null;
  const record = run.lines.find((l) => l.id === shownId) ?? null;
  const hint = line && record ? lineHint(line, record.cue) : '';
  const done = run.queue.length === 0;
  return (
    <div className="flex flex-col items-center gap-3">
      <p className="text-sm text-ink-2">
        {`${learnt} of ${run.lines.length} lines learnt`}
        {record && !done ? ` · ${cueNames[record.cue]}` : ''}
      </p>
      <TalkAvatar phase={state.phase} level={level} onInterrupt={() => drill.speaker.stop()} />
      {done && !state.live ? (
        <p>{`You know all ${run.lines.length} lines. Try the whole thing from memory.`}</p>
      ) : (
        line && <p className="text-md font-medium">{hint || 'Say the line from memory.'}</p>
      )}
      {state.phase === 'listening' && (
        <p className="text-sm text-ink-2">{heard || 'Your turn. Take your time.'}</p>
      )}
      {state.tried && (
        <div className="flex flex-col items-center gap-1">
          <AlignedText ops={state.tried.ops} />
          <p className="text-sm text-ink-2">{percent(state.tried.score)}</p>
        </div>
      )}
      {(!done || state.live) && (
        <CallButton
          live={state.live}
          label="Start"
          onPress={() => (state.live ? drill.stop() : void drill.lineByLine())}
        />
      )}
    </div>
  );
}

function WholeThing({
  drill,
  state,
  heard,
  lines,
}: {
  drill: MemoriseDrill;
  state: DrillView;
  heard: string;
  lines: ReturnType<typeof scriptLines>;
}) {
  const whole = state.whole;
  return (
    <div className="flex flex-col items-center gap-3">
      {state.live ? (
        <p className="text-sm text-ink-2">{heard || "Go when you're ready."}</p>
      ) : (
        !whole && (
          <p className="text-sm text-ink-2">
            Say the whole thing from memory. Take your time: it ends after six seconds of quiet, or press End.
          </p>
        )
      )}
      <CallButton
        live={state.live}
        label={whole ? 'Try again' : 'Start'}
        onPress={() => (state.live ? drill.finishRecital() : void drill.wholeThing())}
      />
      {whole && !state.live && (
        <div className="flex w-full flex-col gap-2">
          <p className="text-lg font-semibold">{percent(whole.score)}</p>
          <ol className="flex flex-col gap-2">
            {whole.perLine.map((r) => {
              const line = lines.find((l) => l.id === r.id);
              const problem = r.score < 0.95;
              return (
                <li
                  key={r.id}
                  data-problem={problem || undefined}
                  className={problem ? 'text-warning' : undefined}
                >
                  <span className="num mr-2 text-sm">{`${Math.round(r.score * 100)}%`}</span>
                  <span>{line?.text}</span>
                  {r.missed.length > 0 && (
                    <span className="block text-sm">{`Missed: ${r.missed.join(', ')}`}</span>
                  )}
                </li>
              );
            })}
          </ol>
        </div>
      )}
    </div>
  );
}
