// The pieces of the coverage view: week bars, the summary line, the week-by-week table, the
// gaps, one week's details, the hero with the exam countdown and the list of units.
import type { ReactNode } from 'react';
import { Button, EmptyState, Section, cn } from '../ui';
import { shortDateYear } from '../study/terms/dates';
import { coverageLabels, gapLabels, type CoverageRow, type CoverageSummary, type Gap } from './coverage';
import { examCountdown, timeOf, type ExamScheduleEntry } from './examSchedule';
import { shortWeekLabel, weekLabel } from './weekNotes';

const auNumber = new Intl.NumberFormat('en-AU');
const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The bar's height in percent: a score of 0 still shows a short bar. */
export const barHeight = (score: number): number => (score === 0 ? 6 : Math.round((score / 4) * 100));
export const barName = (row: Pick<CoverageRow, 'week' | 'status' | 'score'>): string =>
  `${weekLabel(row.week)}, ${coverageLabels[row.status].toLowerCase()}, ${row.score} of 4`;

export function WeekBars({
  weeks,
  current,
  onPick,
  size = 'default',
}: {
  weeks: readonly CoverageRow[];
  current: number | null;
  onPick?: (week: number) => void;
  size?: 'default' | 'sm';
}) {
  return (
    <div className="flex items-end gap-1" data-slot="week-bars">
      {weeks.map((r) => {
        const bar = (
          <span
            className={cn('block w-4 rounded-sm', r.status === 'covered' ? 'bg-chart-1' : 'bg-chart-3')}
            style={{ height: `${(barHeight(r.score) / 100) * (size === 'sm' ? 24 : 48)}px` }}
          />
        );
        const label = (
          <span className={cn('text-xs text-ink-2', r.week === current && 'underline')}>
            {shortWeekLabel(r.week)}
          </span>
        );
        return onPick ? (
          <button
            key={r.week}
            type="button"
            title={barName(r)}
            aria-label={barName(r)}
            onClick={() => onPick(r.week)}
            className="flex flex-col items-center gap-1"
          >
            {bar}
            {size === 'default' ? label : null}
          </button>
        ) : (
          <span key={r.week} role="img" aria-label={barName(r)} className="flex flex-col items-center gap-1">
            {bar}
            {size === 'default' ? label : null}
          </span>
        );
      })}
    </div>
  );
}

export function CoverageSummaryLine({ summary }: { summary: CoverageSummary }) {
  return (
    <p className="flex flex-wrap gap-3 text-sm text-ink-2">
      <span>{`${summary.covered} covered`}</span>
      <span>{`${summary.thin} thin`}</span>
      <span
        className={cn(summary.missing > 0 && 'font-semibold text-warn')}
      >{`${summary.missing} missing`}</span>
      <span>{`${summary.percent}% of ${summary.weeks} weeks`}</span>
    </p>
  );
}

const tutorialText = (r: CoverageRow) =>
  r.attempt ? (r.review ? 'Attempted, reviewed' : 'Attempted') : 'Not yet';
const notesText = (r: CoverageRow) =>
  r.ownWords ? `${auNumber.format(r.ownWords)} words` : 'Nothing written';

export function WeekByWeekTable({
  weeks,
  selected,
  onOpen,
}: {
  weeks: readonly CoverageRow[];
  selected: number | null;
  onOpen: (row: CoverageRow) => void;
}) {
  return (
    <table aria-label="Week by week" className="w-full text-left text-sm">
      <thead>
        <tr>
          {['Week', 'Coverage', 'Your notes', 'Tutorial', 'Cards', 'Canvas'].map((h) => (
            <th key={h} scope="col">
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {weeks.map((r) => (
          <tr
            key={r.week}
            aria-selected={r.week === selected}
            onClick={() => onOpen(r)}
            className="cursor-pointer aria-selected:bg-accent-tint"
          >
            <td>
              <button type="button" onClick={() => onOpen(r)}>
                {shortWeekLabel(r.week)}
              </button>
            </td>
            <td>
              {`${coverageLabels[r.status]} ${r.score} of 4`}
              {r.missing.length ? <div className="text-ink-2">{r.missing.join(', ')}</div> : null}
            </td>
            <td>{notesText(r)}</td>
            <td>{tutorialText(r)}</td>
            <td>{r.cards ? `${r.cards}${r.cardsDue ? ` ${r.cardsDue} due` : ''}` : 'None'}</td>
            <td className="num">{r.items.length}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function GapsCard({
  gaps,
  onOpen,
  limit = 7,
}: {
  gaps: readonly Gap[];
  onOpen: (gap: Gap) => void;
  limit?: number;
}) {
  const shown = gaps.slice(0, limit);
  const left = gaps.length - shown.length;
  return (
    <Section
      title="Gaps"
      footer={
        gaps.length ? (
          <span className="text-sm text-ink-2">
            {left > 0
              ? `${left} more behind these`
              : 'Worst first, from your notes and your own answers. A row opens that week.'}
          </span>
        ) : undefined
      }
    >
      {gaps.length === 0 ? (
        <EmptyState
          title="Nothing is missing"
          body="Every week has your own notes, a tutorial attempt and a flashcard."
        />
      ) : (
        <table aria-label="Gaps" className="w-full text-left text-sm">
          <thead>
            <tr>
              <th scope="col">Week</th>
              <th scope="col">What to do</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((g) => (
              <tr key={`${g.week}-${g.kind}`} onClick={() => onOpen(g)} className="cursor-pointer">
                <td>{shortWeekLabel(g.week)}</td>
                <td>
                  <button type="button" onClick={() => onOpen(g)}>
                    {gapLabels[g.kind]}
                  </button>
                  <div className="text-ink-2">{g.detail}</div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Section>
  );
}

export function WeekDetails({ week }: { week: CoverageRow }) {
  const rows: [string, string][] = [
    ['Coverage', `${coverageLabels[week.status]}, ${week.score} of 4`],
    ['Your notes', notesText(week)],
    [
      'Tutorial',
      week.tutorialItems === 0 ? 'None on Canvas' : week.attempt ? tutorialText(week) : 'Not attempted',
    ],
    ['Flashcards', week.cards ? `${week.cards}${week.cardsDue ? `, ${week.cardsDue} due` : ''}` : 'None'],
    ['On Canvas', plural(week.items.length, 'item', 'items')],
    ...(week.aiFiles ? [['AI files beside your notes', String(week.aiFiles)] as [string, string]] : []),
  ];
  return (
    <div className="flex flex-col gap-3 text-sm">
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        {rows.map(([k, v]) => (
          <div key={k} className="contents">
            <dt className="text-ink-2">{k}</dt>
            <dd>{v}</dd>
          </div>
        ))}
      </dl>
      {week.missing.length ? (
        <div>
          <h4 className="font-semibold">To do</h4>
          <ul>
            {week.missing.map((m) => (
              <li key={m}>{m}</li>
            ))}
          </ul>
        </div>
      ) : null}
      {week.items.length ? (
        <div>
          <h4 className="font-semibold">On Canvas</h4>
          <ul>
            {week.items.slice(0, 12).map((i, n) => (
              <li key={n}>{i.title}</li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The exam line under the hero's heading. */
export function examLine(exam: ExamScheduleEntry | null, today: Date): string {
  if (!exam) return 'No exam to count to';
  const at = timeOf(exam.at);
  const when =
    exam.dated && at !== null
      ? `${shortDateYear(new Date(at), today)}, ${twoDigits(new Date(at).getHours())}:${twoDigits(new Date(at).getMinutes())}`
      : 'Date not out yet';
  return [when, exam.venue, exam.seat ? `Seat ${exam.seat}` : ''].filter(Boolean).join(' · ');
}

export function CoverageHero({
  unit,
  exam,
  summary,
  weeks,
  today,
  current,
  primary,
  children,
}: {
  unit: string;
  exam: ExamScheduleEntry | null;
  summary: CoverageSummary;
  weeks: readonly CoverageRow[];
  today: Date;
  current: number | null;
  primary: { label: string; onClick: () => void } | null;
  children?: ReactNode;
}) {
  const countdown = exam?.dated ? examCountdown(today, exam.at) : null;
  const urgent = !!countdown && !countdown.past && countdown.hours < 48;
  return (
    <section
      aria-label="Coverage"
      className="flex flex-col gap-4 rounded-xl border border-line p-4"
      data-slot="coverage-hero"
    >
      <div className="flex flex-wrap items-start gap-4">
        <div className="flex flex-col">
          <span className="text-sm text-ink-2">{countdown ? 'Time left' : 'Covered so far'}</span>
          <span className={cn('num text-3xl', urgent && 'text-warn')} data-urgent={urgent || undefined}>
            {countdown ? countdown.text : `${summary.percent}%`}
          </span>
        </div>
        <div className="flex flex-1 flex-col">
          <h3 className="font-semibold">
            {exam ? exam.assessment.name : 'Coverage'} <span className="font-mono text-sm">{unit}</span>
          </h3>
          <span className="text-sm text-ink-2">{examLine(exam, today)}</span>
        </div>
        {primary ? (
          <Button size="lg" onClick={primary.onClick}>
            {primary.label}
          </Button>
        ) : (
          <span className="text-sm text-ink-2">{children}</span>
        )}
      </div>
      <div className="flex flex-col gap-2 border-t border-line pt-3">
        <span>
          Coverage by week <span className="text-sm text-ink-2">Canvas modules against your notes</span>
        </span>
        {weeks.length ? (
          <>
            <WeekBars weeks={weeks} current={current} />
            <CoverageSummaryLine summary={summary} />
          </>
        ) : (
          <p className="text-sm text-ink-2">
            No weeks to map yet. Connect Canvas in Settings, then take a set of notes.
          </p>
        )}
      </div>
    </section>
  );
}

export function UnitCoverageList({
  units,
  onPickUnit,
  onPickWeek,
}: {
  units: readonly { unit: string; name: string; weeks: readonly CoverageRow[]; summary: CoverageSummary }[];
  onPickUnit: (unit: string) => void;
  onPickWeek: (unit: string, week: number) => void;
}) {
  return (
    <ul className="flex flex-col gap-2">
      {units.map((u) => (
        <li key={u.unit} className="flex flex-wrap items-center gap-3">
          <button type="button" onClick={() => onPickUnit(u.unit)} className="flex gap-2">
            <span className="font-mono text-sm">{u.unit}</span>
            <span>{u.name}</span>
          </button>
          {u.weeks.length ? (
            <WeekBars weeks={u.weeks} current={null} size="sm" onPick={(w) => onPickWeek(u.unit, w)} />
          ) : (
            <span className="text-sm text-ink-2">No weeks mapped yet</span>
          )}
          <span className="ml-auto num">{`${u.summary.percent}%`}</span>
          <span className="text-sm text-ink-2">{`${u.summary.missing} missing`}</span>
        </li>
      ))}
    </ul>
  );
}
