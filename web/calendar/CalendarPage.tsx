// The Calendar page: the student's week on one grid, with classes, deadlines, study blocks and
// exam-plan blocks, a month overview, switchable layers, and "Plan my week".
import { useMemo, useState, type ReactNode } from 'react';
import type { TimetableEvent } from '../study/timetable/ics';
import {
  Button,
  ChipGroup,
  EmptyState,
  FilterChip,
  PageHeader,
  Tabs,
  TabsList,
  TabsTrigger,
  Tag,
  cn,
  unitTagClass,
} from '../ui';
import { paths } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import type { ScheduledExam } from '../shell/contracts/exams';
import type { SuggestedBlock } from '../shell/contracts/revision';
import { useSlots } from '../shell/registry';
import {
  addDays,
  daysBetween,
  hourClock,
  isoDate,
  minutesOfDay,
  monthNames,
  monthShort,
  sameDay,
  shortDate,
  startOfDay,
  weekdayShort,
} from '../study/terms/dates';
import { readJson, writeJson } from '../study/data/studyStorage';
import { studyWeekLabel, termPosition } from '../study/terms/terms';
import { plural } from '../lib/text';
import type { Assessment } from '../study/assessments/assessments';
import { TimetableImportDialog } from '../study/timetable/TimetableImportDialog';
import { TimetableSummaryRow } from '../study/timetable/TimetableSummaryRow';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import {
  blockGeometry,
  calendarLayers,
  chipLabel,
  chipUrgent,
  classItemsOn,
  dateOfDay,
  dayItems,
  hourPx,
  isBreakDay,
  minutesOf,
  mondayMarker,
  mondayOf,
  monthCellLabel,
  monthSummary,
  monthWeeks,
  phaseMarker,
  type CalendarLayer,
  type ClassItem,
  type DayItem,
} from './calendarRules';
import {
  AssessmentPopoverBody,
  CalendarPopover,
  ClassPopoverBody,
  StudyBlockPopoverBody,
} from './CalendarPopovers';
import {
  allStudyBlocks,
  removeStudyBlock,
  saveStudyBlocks,
  type StudyBlock,
  type UnitBlock,
} from './studyBlocks';
import { words } from '../platform/words';
import { saveFailedText } from '../ui/settingsToast';

const hiddenKey = 'lumora-calendar-hidden';
const gridHours = 14;

export function readHiddenLayers(): Set<CalendarLayer> {
  const raw = readJson(hiddenKey);
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return new Set();
  return new Set(
    calendarLayers.map((l) => l.key).filter((k) => (raw as Record<string, unknown>)[k] === true),
  );
}

function writeHiddenLayers(hidden: ReadonlySet<CalendarLayer>): void {
  // A full or blocked storage keeps the layers as they are for this visit.
  writeJson(hiddenKey, Object.fromEntries([...hidden].map((k) => [k, true])));
}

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
      return studyWeekLabel(p.term);
    case 'exams':
      return 'Exam period';
    default:
      return '';
  }
}

/** "1.5 hours" for the selected suggestions' total. */
const hoursText = (minutes: number) => {
  const h = Math.round((minutes / 60) * 10) / 10;
  return plural(h, 'hour');
};

const layerOf = (block: StudyBlock): CalendarLayer => (block.source === 'exam' ? 'exam' : 'study');

export function CalendarPage() {
  const data = useZaz();
  return <CalendarView data={data} now={data.today} />;
}

type View = 'week' | 'month';

export function CalendarView({ data, now }: { data: ZazValue; now: Date }) {
  const [view, setView] = useState<View>('week');
  const [offset, setOffset] = useState(0);
  const [hidden, setHidden] = useState(readHiddenLayers);
  const [blocks, setBlocks] = useState<UnitBlock[]>(allStudyBlocks);
  const [suggestions, setSuggestions] = useState<SuggestedBlock[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [importing, setImporting] = useState(false);
  const events = data.timetable?.events ?? null;
  const { examSchedule, suggestStudyBlocks } = useSlots();
  const schedule: readonly ScheduledExam[] = useMemo(
    () => examSchedule?.({ assessments: data.assessments, events, today: now }) ?? [],
    [data.assessments, events, now, examSchedule],
  );
  const byId = useMemo(() => new Map(data.assessments.map((a) => [a.id, a])), [data.assessments]);
  const unitName = (code?: string) => data.units.find((u) => u.code === code)?.name;

  const monday = addDays(mondayOf(now), offset * 7);
  const monthStart = new Date(now.getFullYear(), now.getMonth() + offset, 1);

  const clearSuggestions = () => {
    setSuggestions([]);
    setSelected(null);
  };
  const move = (to: number) => {
    setOffset(to);
    clearSuggestions();
  };

  const toggle = (k: CalendarLayer) => {
    const next = new Set(hidden);
    if (next.has(k)) next.delete(k);
    else next.add(k);
    setHidden(next);
    writeHiddenLayers(next);
  };

  const itemsOf = (day: Date): DayItem[] =>
    hidden.has('canvas') ? [] : dayItems(day, data.assessments, schedule);

  const planWeek = () => {
    const suggest = suggestStudyBlocks;
    const found = suggest
      ? suggest({
          now,
          from: monday,
          events: events ?? [],
          assessments: data.assessments.map((a) => ({
            id: a.id,
            unit: a.unit,
            name: a.name,
            due: a.due,
            weight: a.weight,
            status: a.status,
            kind: a.kind,
          })),
          kept: allStudyBlocks(),
        })
      : [];
    if (found.length === 0) {
      data.toast('Nothing to suggest. No open deadline this week fits the hours you have free');
      clearSuggestions();
      return;
    }
    setSuggestions([...found]);
    setSelected(found[0].id);
    if (hidden.has('study')) toggle('study');
  };

  const accept = (list: readonly SuggestedBlock[]) => {
    const saved = saveStudyBlocks(
      list.map((s) => ({
        unit: s.unit,
        block: {
          id: s.id,
          date: s.date,
          start: s.start,
          end: s.end,
          unit: s.unit,
          title: s.title,
          why: s.why,
          source: 'week' as const,
          ...(s.assessmentId ? { assessmentId: s.assessmentId } : {}),
        },
      })),
    );
    // A refused write keeps the suggestions, so the student can accept them again.
    if (!saved) return data.toast(saveFailedText);
    setBlocks(allStudyBlocks());
    drop(list.map((s) => s.id));
    data.toast(list.length === 1 ? 'Study block added' : `${list.length} study blocks added`);
  };

  /** Takes suggestions out, selecting the one after the first removed. */
  const drop = (ids: readonly string[]) => {
    const gone = new Set(ids);
    const at = suggestions.findIndex((s) => s.id === selected);
    const rest = suggestions.filter((s) => !gone.has(s.id));
    setSuggestions(rest);
    if (rest.length === 0) setSelected(null);
    else if (!selected || gone.has(selected)) {
      const after = suggestions.slice(Math.max(0, at)).find((s) => !gone.has(s.id));
      setSelected((after ?? rest[rest.length - 1]).id);
    }
  };

  const removeBlock = (unit: string, block: StudyBlock) => {
    if (!removeStudyBlock(unit, block.id)) return data.toast(saveFailedText);
    setBlocks(allStudyBlocks());
    data.toast(block.source === 'exam' ? `${unit} exam plan block removed` : `${unit} study block removed`);
  };

  const weekEnded = addDays(monday, 7) <= startOfDay(now);
  const atNow = offset === 0;
  const meta =
    view === 'week'
      ? [weekRangeText(monday, now), weekLabel(monday)].filter(Boolean).join(' · ')
      : `${monthNames[monthStart.getMonth()]} ${monthStart.getFullYear()}`;
  const unit = view === 'week' ? 'week' : 'month';

  return (
    <div data-slot="calendar-page" className="flex flex-col gap-4">
      <PageHeader
        title="Calendar"
        meta={meta}
        actions={
          <div className="flex items-center gap-2">
            <div role="group" aria-label="Move" className="flex gap-1">
              <Button variant="ghost" size="sm" onClick={() => move(offset - 1)}>
                {`Previous ${unit}`}
              </Button>
              <Button variant="ghost" size="sm" title="Jump to now" disabled={atNow} onClick={() => move(0)}>
                Today
              </Button>
              <Button variant="ghost" size="sm" onClick={() => move(offset + 1)}>
                {`Next ${unit}`}
              </Button>
            </div>
            {view === 'week' ? (
              <Button
                size="sm"
                variant={data.timetable && suggestions.length === 0 ? 'default' : 'outline'}
                disabled={weekEnded}
                onClick={planWeek}
              >
                Plan my week
              </Button>
            ) : null}
          </div>
        }
      />
      {!data.timetable && data.live.state !== 'syncing' ? (
        importing ? (
          <TimetableImportDialog open onClose={() => setImporting(false)} actions={data} />
        ) : (
          <EmptyState
            title="No classes yet"
            body="Import your university timetable or any calendar to see your classes, and to plan study around them."
            action={
              <Button variant="outline" onClick={() => setImporting(true)}>
                Import timetable
              </Button>
            }
          />
        )
      ) : null}
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Tabs
          value={view}
          onValueChange={(v) => {
            setView(v as View);
            setOffset(0);
            clearSuggestions();
          }}
        >
          <TabsList variant="pills" aria-label="Calendar view">
            <TabsTrigger value="week">Week</TabsTrigger>
            <TabsTrigger value="month">Month</TabsTrigger>
          </TabsList>
        </Tabs>
        <ChipGroup label="Show on the calendar">
          {calendarLayers.map((l) => (
            <FilterChip key={l.key} on={!hidden.has(l.key)} onClick={() => toggle(l.key)}>
              {l.label}
            </FilterChip>
          ))}
        </ChipGroup>
      </div>
      {view === 'week' && suggestions.length > 0 ? (
        <SuggestionPanel
          data={data}
          suggestions={suggestions}
          selected={selected}
          onAccept={accept}
          onSkip={(id) => drop([id])}
          onSkipAll={clearSuggestions}
        />
      ) : null}
      {view === 'week' ? (
        <WeekGrid
          data={data}
          now={now}
          monday={monday}
          hidden={hidden}
          blocks={blocks}
          suggestions={hidden.has('study') ? [] : suggestions}
          selected={selected}
          onSelect={setSelected}
          itemsOf={itemsOf}
          byId={byId}
          unitName={unitName}
          onRemove={removeBlock}
        />
      ) : (
        <MonthGrid
          now={now}
          monthStart={monthStart}
          hidden={hidden}
          blocks={blocks}
          events={events}
          itemsOf={itemsOf}
          chip={(item) => (
            <DeadlineChip key={item.key} item={item} data={data} now={now} byId={byId} unitName={unitName} />
          )}
          onOpenWeek={(day) => {
            setView('week');
            setOffset(daysBetween(mondayOf(now), mondayOf(day)) / 7);
            clearSuggestions();
          }}
        />
      )}
      {data.timetable ? (
        <div className="text-sm text-ink-2 [&_[data-slot=timetable-summary]]:flex [&_[data-slot=timetable-summary]]:flex-wrap [&_[data-slot=timetable-summary]]:items-center [&_[data-slot=timetable-summary]]:gap-3 [&_[data-slot=timetable-summary-actions]]:flex [&_[data-slot=timetable-summary-actions]]:gap-3 [&_[data-slot=timetable-summary-actions]_button]:underline">
          <TimetableSummaryRow
            timetable={data.timetable}
            needsAttention={!!data.live.timetableError}
            actions={data}
            now={now}
          />
        </div>
      ) : null}
      <p className="text-sm text-ink-3">
        {`Times are in ${words.yourComputers} time zone. Exam plan blocks come from the exam plan in `}
        <PageLink to={paths.revise(null, 'plan')} className="underline" plain>
          Revise
        </PageLink>
        .
      </p>
    </div>
  );
}

function SuggestionPanel({
  data,
  suggestions,
  selected,
  onAccept,
  onSkip,
  onSkipAll,
}: {
  data: ZazValue;
  suggestions: readonly SuggestedBlock[];
  selected: string | null;
  onAccept: (list: readonly SuggestedBlock[]) => void;
  onSkip: (id: string) => void;
  onSkipAll: () => void;
}) {
  const index = Math.max(
    0,
    suggestions.findIndex((s) => s.id === selected),
  );
  const s = suggestions[index];
  const total = suggestions.reduce((sum, b) => sum + Math.max(0, minutesOf(b.end) - minutesOf(b.start)), 0);
  return (
    <section
      role="region"
      aria-label="Suggested study blocks"
      data-slot="suggestions"
      className="flex flex-col gap-2 rounded-lg border border-dashed border-line-2 p-4"
    >
      <p className="flex items-center gap-2">
        <Tag tone={data.unitTone[s.unit]}>{s.unit}</Tag>
        <span className="font-semibold">{s.title}</span>
      </p>
      <p className="text-sm text-ink-2">{`${shortDate(dateOfDay(s.date))}, ${s.start} to ${s.end}`}</p>
      <p className="text-sm">{s.why}</p>
      <p className="text-sm text-ink-3">{`${index + 1} of ${suggestions.length}, ${hoursText(total)}`}</p>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="ghost" onClick={() => onSkip(s.id)}>
          Skip
        </Button>
        <Button size="sm" onClick={() => onAccept([s])}>
          Accept
        </Button>
      </div>
      <p className="text-sm text-ink-3">
        Nothing lands on your calendar until you accept it. Press a dashed block to see it here.
      </p>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="ghost" onClick={onSkipAll}>
          Skip all
        </Button>
        <Button size="sm" variant="outline" onClick={() => onAccept(suggestions)}>
          {`Accept all ${suggestions.length}`}
        </Button>
      </div>
    </section>
  );
}

function DeadlineChip({
  item,
  data,
  now,
  byId,
  unitName,
}: {
  item: DayItem;
  data: ZazValue;
  now: Date;
  byId: ReadonlyMap<string, Assessment>;
  unitName: (code?: string) => string | undefined;
}) {
  const assessment = byId.get(item.assessmentId);
  const urgent = chipUrgent(item, now);
  const trigger = (
    <button
      type="button"
      data-slot="deadline-chip"
      data-urgent={urgent || undefined}
      aria-label={chipLabel(item)}
      className={cn(
        'block w-full truncate rounded px-1 text-start text-xs',
        urgent ? 'bg-urgent-tint text-urgent-text' : unitTagClass(data.unitTone[item.unit]),
      )}
    >
      {`${item.unit} ${item.name}`}
    </button>
  );
  if (!assessment) return trigger;
  return (
    <CalendarPopover trigger={trigger} label={`${item.unit} ${item.name}`}>
      <AssessmentPopoverBody
        assessment={assessment}
        due={item.due}
        now={now}
        unitName={unitName(item.unit)}
        tone={data.unitTone[item.unit]}
      />
    </CalendarPopover>
  );
}

function WeekGrid({
  data,
  now,
  monday,
  hidden,
  blocks,
  suggestions,
  selected,
  onSelect,
  itemsOf,
  byId,
  unitName,
  onRemove,
}: {
  data: ZazValue;
  now: Date;
  monday: Date;
  hidden: ReadonlySet<CalendarLayer>;
  blocks: readonly UnitBlock[];
  suggestions: readonly SuggestedBlock[];
  selected: string | null;
  onSelect: (id: string) => void;
  itemsOf: (day: Date) => DayItem[];
  byId: ReadonlyMap<string, Assessment>;
  unitName: (code?: string) => string | undefined;
  onRemove: (unit: string, block: StudyBlock) => void;
}) {
  const days = Array.from({ length: 7 }, (_, i) => addDays(monday, i));
  const events = data.timetable?.events ?? null;
  const breakWeek = isBreakDay(monday);
  const nowMinutes = minutesOfDay(now);
  const showNow = nowMinutes >= 8 * 60 && nowMinutes <= 22 * 60;
  return (
    <div
      data-slot="week-grid"
      className="grid"
      style={{ gridTemplateColumns: '52px repeat(7, minmax(0, 1fr))' }}
    >
      <div />
      {days.map((d) => {
        const today = sameDay(d, now);
        return (
          <div
            key={isoDate(d)}
            data-slot="day-head"
            className="flex min-w-0 flex-col gap-1 border-b border-line p-1 text-sm"
          >
            <span className={cn(today && 'font-semibold')}>
              {weekdayShort[d.getDay()]} {d.getDate()}
              {today ? <span className="sr-only"> today</span> : null}
            </span>
            {itemsOf(d).map((item) => (
              <DeadlineChip
                key={item.key}
                item={item}
                data={data}
                now={now}
                byId={byId}
                unitName={unitName}
              />
            ))}
          </div>
        );
      })}
      <div className="relative" style={{ height: gridHours * hourPx }}>
        {Array.from({ length: gridHours }, (_, i) => (
          <span
            key={i}
            className={cn('absolute right-1 text-xs text-ink-3', i > 0 && '-translate-y-1/2')}
            style={{ top: i * hourPx }}
          >
            {hourClock(8 + i)}
          </span>
        ))}
      </div>
      {days.map((d) => {
        const date = isoDate(d);
        const weekend = d.getDay() === 0 || d.getDay() === 6;
        const dayBlocks = blocks.filter((b) => b.block.date === date && !hidden.has(layerOf(b.block)));
        const daySuggestions = suggestions.filter((s) => s.date === date);
        return (
          <div
            key={date}
            data-day={date}
            data-shaded={weekend || breakWeek || undefined}
            className={cn('relative border-l border-line', (weekend || breakWeek) && 'bg-hover')}
            style={{ height: gridHours * hourPx }}
          >
            {Array.from({ length: gridHours - 1 }, (_, i) => (
              <div
                key={i}
                aria-hidden="true"
                className="absolute inset-x-0 border-t border-line"
                style={{ top: (i + 1) * hourPx }}
              />
            ))}
            {showNow && sameDay(d, now) ? (
              <div
                data-slot="now-line"
                aria-hidden="true"
                className="absolute inset-x-0 z-10 h-0.5 bg-urgent"
                style={{ top: ((nowMinutes - 480) / 60) * hourPx }}
              />
            ) : null}
            {classItemsOn(d, hidden, events).map((c) => (
              <ClassBlock key={c.key} item={c} day={d} data={data} unitName={unitName} />
            ))}
            {dayBlocks.map(({ unit, block }) => (
              <StudyBlockView
                key={block.id}
                unit={unit}
                block={block}
                data={data}
                now={now}
                assessment={block.assessmentId ? (byId.get(block.assessmentId) ?? null) : null}
                unitName={unitName}
                onRemove={onRemove}
              />
            ))}
            {daySuggestions.map((s) => {
              const g = blockGeometry(s.start, s.end);
              return (
                <button
                  key={s.id}
                  type="button"
                  data-slot="suggested-block"
                  aria-pressed={s.id === selected}
                  aria-label={`Suggested: ${s.unit} ${s.title}, ${s.start} to ${s.end}. ${s.why}`}
                  onClick={() => onSelect(s.id)}
                  className={cn(
                    'absolute inset-x-0.5 overflow-hidden rounded border-2 border-dashed bg-surface/70 p-1 text-start text-xs',
                    s.id === selected ? 'border-action' : 'border-line-2',
                  )}
                  style={{ top: g.top, height: g.height }}
                >
                  <div className="font-semibold">{s.unit}</div>
                  <div className="truncate">{s.title}</div>
                </button>
              );
            })}
          </div>
        );
      })}
    </div>
  );
}

function ClassBlock({
  item,
  day,
  data,
  unitName,
}: {
  item: ClassItem;
  day: Date;
  data: ZazValue;
  unitName: (code?: string) => string | undefined;
}) {
  const g = blockGeometry(item.start, item.end);
  const tone = item.unit ? data.unitTone[item.unit] : null;
  return (
    <CalendarPopover
      label={[item.unit, item.title].filter(Boolean).join(' ')}
      trigger={
        <button
          type="button"
          data-slot="class-block"
          className={cn(
            'absolute inset-x-0.5 overflow-hidden rounded p-1 text-start text-xs',
            unitTagClass(tone),
          )}
          style={{ top: g.top, height: g.height }}
        >
          <div className="font-semibold">{item.unit}</div>
          <div className="truncate">{g.height > 84 ? item.title : `${item.title} ${item.start}`}</div>
          {g.height > 84 ? <div>{`${item.start} to ${item.end}`}</div> : null}
          {g.height > 62 && item.where ? <div className="truncate">{item.where}</div> : null}
        </button>
      }
    >
      <ClassPopoverBody item={item} day={day} unitName={unitName(item.unit)} tone={tone} />
    </CalendarPopover>
  );
}

function StudyBlockView({
  unit,
  block,
  data,
  now,
  assessment,
  unitName,
  onRemove,
}: {
  unit: string;
  block: StudyBlock;
  data: ZazValue;
  now: Date;
  assessment: Assessment | null;
  unitName: (code?: string) => string | undefined;
  onRemove: (unit: string, block: StudyBlock) => void;
}) {
  const g = blockGeometry(block.start, block.end);
  const exam = block.source === 'exam';
  return (
    <div
      data-slot="study-block"
      data-source={block.source}
      className="absolute inset-x-0.5 overflow-hidden rounded border border-line-2 bg-surface text-xs"
      style={{ top: g.top, height: g.height }}
    >
      <CalendarPopover
        label={`${unit} ${block.title}`}
        trigger={
          <button type="button" className="block size-full p-1 pe-5 text-start">
            <div className="font-semibold">{unit}</div>
            <div className={cn(g.height <= 104 ? 'truncate' : 'line-clamp-2')}>{block.title}</div>
            {g.height > 84 ? (
              <div>{`${block.start} to ${block.end}`}</div>
            ) : g.height > 62 ? (
              <div>{`${exam ? 'Exam plan' : 'Study'} · ${block.start}`}</div>
            ) : null}
          </button>
        }
      >
        <StudyBlockPopoverBody
          block={block}
          unit={unit}
          assessment={assessment}
          now={now}
          unitName={unitName(unit)}
          tone={data.unitTone[unit]}
        />
      </CalendarPopover>
      <button
        type="button"
        aria-label={`Remove ${unit} ${block.title}, ${block.start} to ${block.end}`}
        className="absolute top-0.5 right-0.5 px-1"
        onClick={() => onRemove(unit, block)}
      >
        ×
      </button>
    </div>
  );
}

function MonthGrid({
  now,
  monthStart,
  hidden,
  blocks,
  events,
  itemsOf,
  chip,
  onOpenWeek,
}: {
  now: Date;
  monthStart: Date;
  hidden: ReadonlySet<CalendarLayer>;
  blocks: readonly UnitBlock[];
  events: readonly TimetableEvent[] | null;
  itemsOf: (day: Date) => DayItem[];
  chip: (item: DayItem) => ReactNode;
  onOpenWeek: (day: Date) => void;
}) {
  const weeks = monthWeeks(monthStart.getFullYear(), monthStart.getMonth());
  return (
    <div
      data-slot="month-grid"
      role="grid"
      aria-label={`${monthNames[monthStart.getMonth()]} ${monthStart.getFullYear()}`}
    >
      <div role="row" className="grid grid-cols-7 text-xs text-ink-3">
        {[1, 2, 3, 4, 5, 6, 0].map((d) => (
          <span key={d} role="columnheader" className="p-1">
            {weekdayShort[d]}
          </span>
        ))}
      </div>
      {weeks.map((week) => (
        <div role="row" key={isoDate(week[0])} className="grid grid-cols-7 border-t border-line">
          {week.map((day) => {
            const date = isoDate(day);
            const inMonth = day.getMonth() === monthStart.getMonth();
            const today = sameDay(day, now);
            const classes = classItemsOn(day, hidden, events).length;
            const dayBlocks = blocks.filter((b) => b.block.date === date && !hidden.has(layerOf(b.block)));
            const study = dayBlocks.filter((b) => b.block.source !== 'exam').length;
            const exam = dayBlocks.length - study;
            const summary = monthSummary(classes, study, exam);
            const markers = [mondayMarker(day), phaseMarker(day)].filter((m): m is string => !!m);
            const items = itemsOf(day);
            const label = monthCellLabel(day, now, markers, summary);
            return (
              <div
                role="gridcell"
                key={date}
                data-day={date}
                data-shaded={isBreakDay(day) || undefined}
                className={cn(
                  'relative flex min-h-24 min-w-0 flex-col gap-1 border-l border-line p-1 text-xs',
                  isBreakDay(day) && 'bg-hover',
                )}
              >
                <button
                  type="button"
                  aria-label={label}
                  onClick={() => onOpenWeek(day)}
                  className="absolute inset-0 z-0"
                />
                <span className="pointer-events-none relative flex items-center gap-1" aria-hidden="true">
                  <span
                    className={cn(
                      'inline-flex size-5 items-center justify-center rounded-full',
                      !inMonth && 'text-ink-3',
                      today && 'bg-action font-semibold text-action-ink',
                    )}
                  >
                    {day.getDate()}
                  </span>
                  {markers.map((m) => (
                    <span key={m} className="text-ink-3">
                      {m}
                    </span>
                  ))}
                </span>
                <div className="relative z-10 flex flex-col gap-0.5">
                  {items.slice(0, 2).map(chip)}
                  {items.length > 2 ? (
                    <span className="text-ink-3">{`and ${items.length - 2} more`}</span>
                  ) : null}
                </div>
                {summary ? (
                  <span className="pointer-events-none relative mt-auto text-ink-2" aria-hidden="true">
                    {summary}
                  </span>
                ) : null}
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
