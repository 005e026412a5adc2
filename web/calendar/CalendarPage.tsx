// The Calendar page: the student's week on one grid, with classes, deadlines, study blocks and
// exam-plan blocks, and switchable layers.
import { useMemo, useState } from 'react';
import { Link } from 'react-router';
import { Button, ChipGroup, EmptyState, FilterChip, PageHeader, cn, unitTagClass } from '../ui';
import { paths } from '../shell/paths';
import {
  addDays,
  isoDate,
  monthShort,
  sameDay,
  shortDate,
  startOfDay,
  timeHHMM,
  weekdayShort,
} from '../study/dates';
import { termPosition } from '../study/terms';
import { useZaz, type ZazValue } from '../study/ZazProvider';
import { blockGeometry, calendarLayers, classItemsOn, hourPx, type CalendarLayer } from './calendarRules';
import { allStudyBlocks, removeStudyBlock, type UnitBlock } from './studyBlocks';

const hiddenKey = 'lumora-calendar-hidden';

export function readHiddenLayers(): Set<CalendarLayer> {
  try {
    const raw: unknown = JSON.parse(localStorage.getItem(hiddenKey) ?? 'null');
    if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return new Set();
    return new Set(
      calendarLayers.map((l) => l.key).filter((k) => (raw as Record<string, unknown>)[k] === true),
    );
  } catch {
    return new Set();
  }
}

function writeHiddenLayers(hidden: ReadonlySet<CalendarLayer>): void {
  try {
    localStorage.setItem(hiddenKey, JSON.stringify(Object.fromEntries([...hidden].map((k) => [k, true]))));
  } catch {
    // Layers stay as they are for this visit.
  }
}

const mondayOf = (d: Date) => addDays(startOfDay(d), -((d.getDay() + 6) % 7));

/** "2 to 8 Mar", "30 Mar to 5 Apr", with the year when the Sunday is not in this year. */
export function weekRangeText(monday: Date, now: Date): string {
  const sunday = addDays(monday, 6);
  const range =
    monday.getMonth() === sunday.getMonth()
      ? `${monday.getDate()} to ${sunday.getDate()} ${monthShort[sunday.getMonth()]}`
      : `${monday.getDate()} ${monthShort[monday.getMonth()]} to ${sunday.getDate()} ${monthShort[sunday.getMonth()]}`;
  return sunday.getFullYear() !== now.getFullYear() ? `${range} ${sunday.getFullYear()}` : range;
}

export function weekLabel(monday: Date): string {
  const p = termPosition(monday);
  switch (p.kind) {
    case 'teaching':
      return `Week ${p.week}`;
    case 'break':
      return p.term.breakLabel;
    case 'stuvac':
      return p.term.studyLabel ?? '';
    case 'exams':
      return 'Exam period';
    default:
      return '';
  }
}

export function CalendarPage() {
  const data = useZaz();
  return <CalendarView data={data} now={data.today} />;
}

export function CalendarView({ data, now }: { data: ZazValue; now: Date }) {
  const [offset, setOffset] = useState(0);
  const [hidden, setHidden] = useState(readHiddenLayers);
  const [blocks, setBlocks] = useState<UnitBlock[]>(allStudyBlocks);
  const monday = addDays(mondayOf(now), offset * 7);
  const days = Array.from({ length: 7 }, (_, i) => addDays(monday, i));
  const label = weekLabel(monday);
  const events = data.timetable?.events ?? null;

  const toggle = (k: CalendarLayer) => {
    const next = new Set(hidden);
    if (next.has(k)) next.delete(k);
    else next.add(k);
    setHidden(next);
    writeHiddenLayers(next);
  };

  const dueOn = useMemo(
    () => (day: Date) => data.assessments.filter((a) => a.due && sameDay(new Date(a.due), day)),
    [data.assessments],
  );

  return (
    <div data-slot="calendar-page" className="flex flex-col gap-4">
      <PageHeader
        title="Calendar"
        meta={[weekRangeText(monday, now), label].filter(Boolean).join(' · ')}
        actions={
          <div role="group" aria-label="Move" className="flex gap-1">
            <Button variant="ghost" size="sm" onClick={() => setOffset((o) => o - 1)}>
              Previous week
            </Button>
            <Button
              variant="ghost"
              size="sm"
              title="Jump to now"
              disabled={offset === 0}
              onClick={() => setOffset(0)}
            >
              Today
            </Button>
            <Button variant="ghost" size="sm" onClick={() => setOffset((o) => o + 1)}>
              Next week
            </Button>
          </div>
        }
      />
      {!data.timetable && data.live.state !== 'syncing' ? (
        <EmptyState
          title="No classes yet"
          body="Import your university timetable or any calendar to see your classes, and to plan study around them."
        />
      ) : null}
      <ChipGroup label="Show on the calendar">
        {calendarLayers.map((l) => (
          <FilterChip key={l.key} on={!hidden.has(l.key)} onClick={() => toggle(l.key)}>
            {l.label}
          </FilterChip>
        ))}
      </ChipGroup>
      <div className="grid" style={{ gridTemplateColumns: '52px repeat(7, minmax(0, 1fr))' }}>
        <div />
        {days.map((d) => {
          const today = sameDay(d, now);
          return (
            <div key={isoDate(d)} className="flex flex-col gap-1 border-b border-line p-1 text-sm">
              <span className={cn(today && 'font-semibold')}>
                {weekdayShort[d.getDay()]} {d.getDate()}
                {today ? <span className="sr-only"> today</span> : null}
              </span>
              {!hidden.has('canvas')
                ? dueOn(d).map((a) => (
                    <Link
                      key={a.id}
                      to={paths.deadlines(a.id)}
                      aria-label={`${a.unit} ${a.name}, due ${shortDate(new Date(a.due!))}, ${timeHHMM(new Date(a.due!)).replace(/^0/, '')}`}
                      className={cn('truncate rounded px-1 text-xs', unitTagClass(data.unitTone[a.unit]))}
                    >
                      {`${a.unit} ${a.name}`}
                    </Link>
                  ))
                : null}
            </div>
          );
        })}
        <div className="relative" style={{ height: 14 * hourPx }}>
          {Array.from({ length: 14 }, (_, i) => (
            <span key={i} className="absolute right-1 text-xs text-ink-3" style={{ top: i * hourPx }}>
              {`${String(8 + i).padStart(2, '0')}:00`}
            </span>
          ))}
        </div>
        {days.map((d) => {
          const date = isoDate(d);
          const weekend = d.getDay() === 0 || d.getDay() === 6;
          const dayBlocks = blocks.filter(
            (b) => b.block.date === date && !hidden.has(b.block.source === 'exam' ? 'exam' : 'study'),
          );
          return (
            <div
              key={date}
              data-day={date}
              className={cn('relative border-l border-line', weekend && 'bg-surface-2')}
              style={{ height: 14 * hourPx }}
            >
              {classItemsOn(d, hidden, events).map((c) => {
                const g = blockGeometry(c.start, c.end);
                return (
                  <div
                    key={c.key}
                    data-slot="class-block"
                    className={cn(
                      'absolute inset-x-0.5 overflow-hidden rounded p-1 text-xs',
                      unitTagClass(c.unit ? data.unitTone[c.unit] : null),
                    )}
                    style={{ top: g.top, height: g.height }}
                  >
                    <div className="font-semibold">{c.unit}</div>
                    <div>{g.height > 84 ? c.title : `${c.title} ${c.start}`}</div>
                    {g.height > 84 ? <div>{`${c.start} to ${c.end}`}</div> : null}
                    {g.height > 62 && c.where ? <div>{c.where}</div> : null}
                  </div>
                );
              })}
              {dayBlocks.map(({ unit, block }) => {
                const g = blockGeometry(block.start, block.end);
                const exam = block.source === 'exam';
                return (
                  <div
                    key={block.id}
                    data-slot="study-block"
                    className="absolute inset-x-0.5 overflow-hidden rounded border border-line-2 bg-surface p-1 text-xs"
                    style={{ top: g.top, height: g.height }}
                  >
                    <div className="font-semibold">{unit}</div>
                    <div className={cn(g.height <= 104 && 'truncate')}>{block.title}</div>
                    {g.height > 84 ? (
                      <div>{`${block.start} to ${block.end}`}</div>
                    ) : g.height > 62 ? (
                      <div>{`${exam ? 'Exam plan' : 'Study'} · ${block.start}`}</div>
                    ) : null}
                    <button
                      type="button"
                      aria-label={`Remove ${unit} ${block.title}, ${block.start} to ${block.end}`}
                      className="absolute top-0.5 right-0.5"
                      onClick={() => {
                        removeStudyBlock(unit, block.id);
                        setBlocks(allStudyBlocks());
                        data.toast(exam ? `${unit} exam plan block removed` : `${unit} study block removed`);
                      }}
                    >
                      ×
                    </button>
                  </div>
                );
              })}
            </div>
          );
        })}
      </div>
      <p className="text-sm text-ink-3">
        {"Times are in your Mac's time zone. Exam plan blocks come from the exam plan in "}
        <Link to={paths.revise(null, 'plan')}>Revise</Link>.
      </p>
    </div>
  );
}
