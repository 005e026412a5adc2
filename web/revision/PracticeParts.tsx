// The pieces of the practice panel: the week range picker, a question row and a band picker.
import { useState, type ReactNode } from 'react';
import { Badge, Button, cn } from '../ui';
import type { RubricCriterion } from '../notes/rubric/model';
import { gradeBand, gradeBandNames } from '../study/assessments/marks';
import { lastTeachingWeek, weekNotesLevel, weekRangeText, type WeekRange } from './weekRange';

const levelNames = { notes: 'notes', thin: 'thin notes', none: 'no notes' } as const;
const levelBars = {
  notes: 'bg-chart-1',
  thin: 'border border-dashed border-chart-1',
  none: 'bg-line',
} as const;

export function WeekRangePicker({
  value,
  onChange,
  words,
  current,
  label = 'Weeks',
}: {
  value: WeekRange;
  onChange: (range: WeekRange) => void;
  words: ReadonlyMap<number, number>;
  current: number | null;
  label?: string;
}) {
  const [pending, setPending] = useState<number | null>(null);
  const press = (week: number) => {
    if (pending === null) {
      setPending(week);
      onChange({ from: week, to: week });
    } else {
      setPending(null);
      onChange({ from: Math.min(pending, week), to: Math.max(pending, week) });
    }
  };
  const whole = value.from === 1 && value.to === lastTeachingWeek;
  return (
    <div className="flex flex-col gap-2">
      <div role="group" aria-label={label} className="flex flex-wrap gap-1">
        {Array.from({ length: lastTeachingWeek }, (_, i) => i + 1).map((week) => {
          const level = weekNotesLevel(words.get(week) ?? 0);
          return (
            <button
              key={week}
              type="button"
              aria-pressed={week >= value.from && week <= value.to}
              aria-label={`Week ${week}, ${levelNames[level]}${week === current ? ', this week' : ''}`}
              onClick={() => press(week)}
              className={cn(
                'flex w-8 flex-col items-center gap-1 rounded-md px-1 py-1 text-sm aria-pressed:bg-accent-tint',
                week === current && 'outline outline-1 outline-ink-2',
                week === pending && 'font-bold',
              )}
            >
              <span className="num">{week}</span>
              <span aria-hidden className={cn('h-1 w-5 rounded-full', levelBars[level])} />
            </button>
          );
        })}
      </div>
      <div className="flex flex-wrap items-center gap-3 text-sm text-ink-2">
        <span>{pending !== null ? 'Now pick the other end of the range' : weekRangeText(value)}</span>
        {!whole ? (
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              setPending(null);
              onChange({ from: 1, to: lastTeachingWeek });
            }}
          >
            Whole unit
          </Button>
        ) : null}
        <span className="hidden gap-3 lg:flex">
          <span>Notes</span>
          <span>Thin</span>
          <span>None</span>
        </span>
      </div>
    </div>
  );
}

export function QuestionRow({
  n,
  prompt,
  answer,
  tags,
  mark,
  open,
  onShow,
  onMark,
  whenNoAnswer,
  marking,
}: {
  n: number;
  prompt: string;
  answer: string;
  tags: ReactNode;
  mark: 'got' | 'missed' | undefined;
  open: boolean;
  onShow: () => void;
  onMark: (mark: 'got' | 'missed') => void;
  whenNoAnswer: ReactNode;
  marking?: ReactNode;
}) {
  return (
    <li className="flex gap-3" data-slot="practice-question">
      <span className="num text-ink-2">{n}</span>
      <div className="flex min-w-0 flex-1 flex-col gap-2">
        <div className="flex flex-wrap items-center gap-2">
          {tags}
          {mark && !marking ? (
            <Badge variant={mark === 'got' ? 'good' : 'warn'}>{mark === 'got' ? 'Got it' : 'Missed'}</Badge>
          ) : null}
        </div>
        <p>{prompt}</p>
        {!open ? (
          <div>
            <Button variant="outline" size="sm" onClick={onShow}>
              Show answer
            </Button>
          </div>
        ) : (
          <>
            {answer ? (
              <p className="whitespace-pre-line text-ink-2">{answer}</p>
            ) : (
              <p className="text-ink-2">{whenNoAnswer}</p>
            )}
            {marking ?? (
              <div className="flex gap-2">
                <Button variant="outline" size="sm" onClick={() => onMark('got')}>
                  Got it
                </Button>
                <Button variant="outline" size="sm" onClick={() => onMark('missed')}>
                  Missed it
                </Button>
              </div>
            )}
          </>
        )}
      </div>
    </li>
  );
}

export function BandPicker({
  criterion,
  value,
  onChange,
  label,
}: {
  criterion: RubricCriterion;
  value: number | undefined;
  onChange: (points: number) => void;
  label: string;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <select
        aria-label={label}
        className="rounded-md border border-line bg-surface px-2 py-1"
        value={value === undefined ? '' : String(value)}
        onChange={(e) => e.target.value !== '' && onChange(Number(e.target.value))}
      >
        <option value="" disabled>
          Your band
        </option>
        {criterion.bands.map((b) => (
          <option
            key={`${b.label}-${b.points}`}
            value={String(b.points)}
          >{`${b.label} (${b.points})`}</option>
        ))}
      </select>
      {value !== undefined ? (
        <span className="text-sm text-ink-2">
          {gradeBandNames[gradeBand(Math.round((value / (criterion.points || 1)) * 100))]}
        </span>
      ) : null}
    </div>
  );
}
