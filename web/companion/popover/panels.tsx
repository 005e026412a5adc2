// The popover's small panels, shared by the floating and the docked layout.
import { useEffect, useState } from 'react';
import { hourStrip, upcomingDue, type HourSlot } from '../agenda';
import {
  sendIntent,
  showMainWindow,
  type AgendaItem,
  type DueEntry,
  type NextItem,
  type RecorderMirror,
  type SaidLine,
} from '../bridge';
import { targetLabel, targetSourceText, type TargetSource } from '../../study/materials/references';
import {
  AlertRow,
  Button,
  Mono,
  Skeleton,
  TooltipWrap,
  cn,
  dueText,
  unitColourMap,
  unitDotClass,
  type UnitColour,
} from '../../ui';
import { greeting, recordingTime } from './texts';

/** The current time, refreshed every interval. */
export function useClock(everyMs = 60_000): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const t = setInterval(() => setNow(new Date()), everyMs);
    return () => clearInterval(t);
  }, [everyMs]);
  return now;
}

const urgentMs = 48 * 3_600_000;

function open(to: string | null | undefined) {
  if (to) void sendIntent({ kind: 'open', to });
  void showMainWindow();
}

export function Greeting({ name, className }: { name: string | null; className?: string }) {
  const now = useClock();
  return <h1 className={cn('text-ink', className ?? 'type-title')}>{greeting(now, name)}</h1>;
}

export function WorkingOn({
  unit,
  session,
  source,
  units,
  compact = false,
}: {
  unit: string | null;
  session: string | null;
  source: string;
  units: string[];
  compact?: boolean;
}) {
  const [changing, setChanging] = useState(false);
  const target = { unit, session, source: source as TargetSource };
  const label = targetLabel(target);
  const from = targetSourceText(target);
  const choose = (code: string | null) => {
    void sendIntent({ kind: 'context', unit: code });
    setChanging(false);
  };
  const name = <span className="truncate type-body-strong text-ink">{label}</span>;
  return (
    <section aria-label="Working on" className="flex flex-col gap-1">
      <div className="flex items-center gap-2">
        <span className="text-xs text-ink-3">Working on</span>
        {compact && from ? <TooltipWrap tooltip={from}>{name}</TooltipWrap> : name}
        <Button variant="ghost" size="sm" className="ml-auto" onClick={() => setChanging((c) => !c)}>
          {changing ? 'Done' : 'Change'}
        </Button>
      </div>
      {!compact && from ? <div className="text-xs text-ink-3">{from}</div> : null}
      {changing ? (
        <div className="flex flex-wrap gap-1">
          {units.map((code) => (
            <Button
              key={code}
              size="sm"
              variant={code === unit ? 'outline' : 'ghost'}
              onClick={() => choose(code)}
            >
              {code}
            </Button>
          ))}
          <Button size="sm" variant={unit === null ? 'outline' : 'ghost'} onClick={() => choose(null)}>
            No unit
          </Button>
        </div>
      ) : null}
    </section>
  );
}

export function NextUp({ next, loading }: { next: NextItem | null; loading: boolean }) {
  const now = useClock();
  if (loading)
    return (
      <div aria-label="Next up" className="flex flex-col gap-2" data-slot="next-up-loading">
        <Skeleton className="h-4 w-3/4" />
        <Skeleton className="h-3 w-1/2" />
      </div>
    );
  if (!next) return <p className="text-sm text-ink-2">Nothing due. Enjoy it.</p>;
  const urgent = next.kind === 'assessment' && next.overdue;
  return (
    <button
      type="button"
      data-slot="next-up"
      className="flex w-full flex-col items-start gap-1 rounded-lg p-2 text-left hover:bg-surface-2"
      onClick={() => open(next.to)}
    >
      <span className="type-body-strong text-ink">{next.title}</span>
      <span className="flex flex-wrap items-center gap-2 text-xs text-ink-2">
        <span className={cn(urgent && 'font-semibold text-urgent-text')}>{dueText(next.at, now)}</span>
        {next.unit ? <Mono>{next.unit}</Mono> : null}
        {next.where ? <span>{next.where}</span> : null}
      </span>
    </button>
  );
}

export function SaidLineView({ said }: { said: SaidLine | null }) {
  if (!said) return null;
  if (said.bad) return <AlertRow title="That didn't work">{said.text}</AlertRow>;
  return (
    <p className="text-xs text-ink-2" aria-live="polite">
      {said.text}
    </p>
  );
}

export function RecordButton({
  recording,
  talking,
  onRecord,
}: {
  recording: RecorderMirror;
  talking: boolean;
  onRecord: () => void;
}) {
  if (recording) return null;
  return (
    <TooltipWrap
      tooltip={
        talking
          ? 'The microphone is in use. End the call first.'
          : 'Record a lecture or a meeting. Vessa files the transcript where it belongs.'
      }
    >
      <Button variant="ghost" size="sm" disabled={talking} onClick={onRecord}>
        <span aria-hidden="true" className="vessa-recording-dot inline-block size-2 rounded-full" />
        Record
      </Button>
    </TooltipWrap>
  );
}

export function RecordingBar({
  recording,
  onStop,
  compact = false,
}: {
  recording: NonNullable<RecorderMirror>;
  onStop: () => void;
  compact?: boolean;
}) {
  const now = useClock(1000);
  const live = recording.status === 'recording';
  return (
    <div
      role="status"
      className={cn('flex items-center gap-2 rounded-lg bg-surface-2', compact ? 'p-1.5' : 'p-2')}
    >
      <span
        aria-hidden="true"
        data-live={live || undefined}
        className="vessa-recording-dot inline-block size-2.5 rounded-full"
      />
      <Mono>{recordingTime(recording.status, recording.startedAt, now.getTime())}</Mono>
      <span className="min-w-0 flex-1 truncate text-sm text-ink">{recording.title}</span>
      <Button size="sm" variant="outline" disabled={!live} onClick={onStop}>
        Stop
      </Button>
    </div>
  );
}

const barClass: Record<HourSlot['kind'], string> = {
  class: 'h-[22px]',
  block: 'h-4 opacity-70',
  empty: 'h-2 bg-ink-4',
};

export function DayStrip({ items, now, units }: { items: AgendaItem[]; now: Date; units: string[] }) {
  const colours: Map<string, UnitColour> = unitColourMap(units);
  return (
    <div
      role="img"
      aria-label="Your day from 8am to 9pm"
      className="flex h-[26px] items-end gap-0.5"
      data-slot="day-strip"
    >
      {hourStrip(items, now.getTime()).map((slot) => (
        <span
          key={slot.hour}
          data-kind={slot.kind}
          data-now={slot.now || undefined}
          className={cn(
            'flex-1 rounded-sm',
            barClass[slot.kind],
            slot.kind !== 'empty' && unitDotClass(slot.unit ? colours.get(slot.unit) : null),
            slot.now && 'outline-1 outline-ink',
          )}
        />
      ))}
    </div>
  );
}

export function PopoverDeadlines({ due, loading }: { due: DueEntry[]; loading: boolean }) {
  const now = useClock();
  if (loading && due.length === 0) return <p className="text-sm text-ink-2">Reading your deadlines</p>;
  const rows = upcomingDue(due, now.getTime());
  if (rows.length === 0) return <p className="text-sm text-ink-2">Nothing due. Enjoy it.</p>;
  return (
    <ul className="flex flex-col gap-1" aria-label="Due soon">
      {rows.map((d) => (
        <li key={`${d.title}-${d.at}`}>
          <button
            type="button"
            className="flex w-full items-center gap-2 rounded-md p-1.5 text-left hover:bg-surface-2"
            onClick={() => open(d.to)}
          >
            <Mono>{d.unit}</Mono>
            <span className="min-w-0 flex-1 truncate text-sm text-ink">{d.title}</span>
            <span
              className={cn(
                'text-xs',
                Date.parse(d.at) - now.getTime() < urgentMs ? 'font-semibold text-urgent-text' : 'text-ink-3',
              )}
            >
              {dueText(d.at, now)}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

export { open as openInMain };
