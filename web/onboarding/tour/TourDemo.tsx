// The small animated mock-ups of the tour: writing notes, cleaning them, flashcards, a transcript.
import { useEffect, useState, type ReactNode } from 'react';
import { FileText, ListTree } from 'lucide-react';
import { cn } from '../../ui/cn';
import { useMotionAllowed } from '../../ui/media';
import { lineStarts, spokenWords, typedCount, typingEnd } from './demoTiming';
import type { DemoScene } from './tourSteps';

/** Milliseconds into the scene's loop; with reduced motion, the loop's end, without a timer. */
export function useDemoClock(loop: number): number {
  const motionOk = useMotionAllowed();
  const [t, setT] = useState(0);
  useEffect(() => {
    if (!motionOk) return;
    const began = performance.now();
    setT(0);
    const id = setInterval(() => setT((performance.now() - began) % loop), 33);
    return () => clearInterval(id);
  }, [motionOk, loop]);
  return motionOk ? t : loop;
}

export function ThinkingDots({ className }: { className?: string }) {
  return (
    <span className={cn('thinking-dots', className)} aria-hidden="true">
      <span />
      <span />
      <span />
    </span>
  );
}

function VoiceWave() {
  return (
    <span className="voice-wave" aria-hidden="true">
      <span />
      <span />
      <span />
      <span />
      <span />
    </span>
  );
}

function DemoFrame({ head, right, children }: { head: string; right?: ReactNode; children: ReactNode }) {
  return (
    <div
      aria-hidden="true"
      data-slot="tour-demo"
      className="flex flex-col gap-2 border-y border-line py-3 select-none"
    >
      <div className="flex items-center justify-between text-xs font-medium text-ink-2">
        <span>{head}</span>
        {right}
      </div>
      {children}
    </div>
  );
}

const Stamp = ({ n }: { n: number }) => (
  <span className="mr-1.5 font-mono text-sm text-ink-4">[Slide {n}]</span>
);
const Caret = () => <span className="tour-caret ml-px inline-block h-3.5 w-px translate-y-0.5 bg-ink" />;

const noteLines = [
  { slide: 4, text: 'BATNA = best alt if talks fail' },
  { slide: null, text: 'walk-away pt = reservation price' },
  { slide: 5, text: 'ZOPA: overlap btwn res. prices' },
] as const;
const noteStarts = lineStarts(
  noteLines.map((l) => l.text),
  300,
);
// The last line finishes typing at 7714 ms, so a 7600 ms loop would cut it off two letters short
// (and the still would show "pric"); the loop holds the finished lines for a moment instead.
const writeLoop = Math.max(7600, typingEnd(noteLines[2].text, noteStarts[2]) + 400);

export const demoLoops: Record<DemoScene, number> = {
  write: writeLoop,
  clean: 8200,
  cards: 6800,
  record: 7200,
};

function WriteScene({ t }: { t: number }) {
  const typing = noteLines.findIndex((l, i) => t >= noteStarts[i] && t < typingEnd(l.text, noteStarts[i]));
  const caretAt = typing >= 0 ? typing : t >= noteStarts[2] ? 2 : -1;
  const slide = t >= noteStarts[2] ? 5 : 4;
  return (
    <DemoFrame head="Week 10 notes" right={<span className="font-mono">Slide {slide} of 6</span>}>
      <div className="min-h-[4.5rem] text-sm text-ink">
        {noteLines.map((line, i) =>
          t >= noteStarts[i] ? (
            <div key={line.text} className={cn(i > 0 && line.slide !== null && 'mt-1.5')}>
              {line.slide !== null ? <Stamp n={line.slide} /> : null}
              {line.text.slice(0, typedCount(line.text, noteStarts[i], t))}
              {caretAt === i ? <Caret /> : null}
            </div>
          ) : null,
        )}
      </div>
    </DemoFrame>
  );
}

function MockButton({ pressed, children }: { pressed?: boolean; children: ReactNode }) {
  return (
    <span
      data-pressed={pressed ? '' : undefined}
      className="inline-flex h-7 items-center gap-1.5 rounded-full border border-line-2 bg-surface px-3 text-sm font-semibold text-ink data-pressed:bg-pressed"
    >
      {children}
    </span>
  );
}

function Tabs({ names, current }: { names: readonly string[]; current: string }) {
  return (
    <div className="flex gap-3 text-sm">
      {names.map((n) => (
        <span key={n} className={n === current ? 'font-semibold text-ink' : 'text-ink-3'}>
          {n}
        </span>
      ))}
    </div>
  );
}

function CleanScene({ t }: { t: number }) {
  const busy = t >= 1350 && t < 3300;
  const cleaned = t >= 3300;
  return (
    <DemoFrame head="Week 10 notes">
      <div className="flex gap-2">
        <MockButton pressed={t >= 1100 && t < 1350}>
          {busy ? <ThinkingDots /> : <ListTree className="size-3.5" />}
          {busy ? 'Making clean' : 'Clean notes'}
        </MockButton>
        <MockButton>
          <FileText className="size-3.5" />
          Summary
        </MockButton>
      </div>
      <Tabs names={cleaned ? ['Notes', 'Clean'] : ['Notes']} current={cleaned ? 'Clean' : 'Notes'} />
      <div className="min-h-[7.5rem] text-sm text-ink">
        {cleaned ? (
          <div className="tour-rise">
            <p className="font-serif text-md font-semibold">Negotiation</p>
            <ul className="mt-1 list-disc pl-4">
              {t >= 3440 ? (
                <li className="tour-rise">
                  BATNA: your best alternative if the talks fail. It sets your walk-away point, the
                  reservation price.
                </li>
              ) : null}
              {t >= 3600 ? (
                <li className="tour-rise">
                  ZOPA: where both sides' reservation prices overlap. No overlap, no deal.
                </li>
              ) : null}
            </ul>
          </div>
        ) : (
          <div className={cn('transition-opacity', busy && 'opacity-55')}>
            {noteLines.map((line, i) => (
              <div key={line.text} className={cn(i > 0 && line.slide !== null && 'mt-1.5')}>
                {line.slide !== null ? <Stamp n={line.slide} /> : null}
                {line.text}
              </div>
            ))}
          </div>
        )}
      </div>
    </DemoFrame>
  );
}

function CardsScene({ t }: { t: number }) {
  return (
    <DemoFrame head="Week 10 notes">
      <Tabs names={['Notes', 'Clean', 'Summary', 'Cards']} current="Cards" />
      <span className="font-mono text-sm text-ink-3">Card 3 of 12</span>
      <p className="font-serif text-lg text-ink">What does a ZOPA tell you?</p>
      {t >= 2600 ? (
        <p className="tour-rise text-sm text-ink-2">
          Whether a deal is possible at all: it's the overlap between both sides' reservation prices.
        </p>
      ) : null}
    </DemoFrame>
  );
}

const spoken = [
  'so the anchor is the first number on the table',
  'and every offer after it gets pulled toward it',
];

function RecordScene({ t }: { t: number }) {
  const seconds = 42 + Math.floor(t / 1000);
  return (
    <DemoFrame
      head="Transcript"
      right={
        <span className="flex items-center gap-1.5">
          <VoiceWave />
          <span className="font-mono">{`0:${String(seconds).padStart(2, '0')}`}</span>
        </span>
      }
    >
      <div className="min-h-[3.25rem] text-sm text-ink">
        {spoken.map((line, i) => {
          const start = 400 + 3200 * i;
          return t >= start ? (
            <div key={line}>
              <Stamp n={6} />
              {spokenWords(line, start, t)}
            </div>
          ) : null;
        })}
      </div>
    </DemoFrame>
  );
}

export function TourDemo({ scene }: { scene: DemoScene | string }) {
  const kind: DemoScene = scene === 'write' || scene === 'clean' || scene === 'cards' ? scene : 'record';
  const t = useDemoClock(demoLoops[kind]);
  if (kind === 'write') return <WriteScene t={t} />;
  if (kind === 'clean') return <CleanScene t={t} />;
  if (kind === 'cards') return <CardsScene t={t} />;
  return <RecordScene t={t} />;
}
