// The Revise page: the deck and its review, practice papers, the exam plan and coverage, for one
// unit or all. The address holds the view, so a reload or a link reopens the same tab and drawer.
import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { useSearchParams } from 'react-router';
import { ChipGroup, FilterChip, PageHeader, Tabs, TabsList, TabsTrigger, cn, unitDotClass } from '../ui';
import { useSlots } from '../shell/registry';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { CardsTab } from './CardsTab';
import { useCardGrading } from './CardReview';
import type { ReviewEntry } from './deck';
import type { ReportedMisses } from './coverageRows';
import { CoverageTab } from './CoverageTab';
import { examSchedule } from './examSchedule';
import { ExamPlanCard } from './ExamPlanCard';
import { PracticeMaker } from './PracticeMaker';
import {
  examPrepTabs,
  readReviseView,
  startingReview,
  stoppingReview,
  withScope,
  withTab,
  withUnit,
  type ExamPrepTab,
} from './reviseQuery';
import { useReviseSets } from './reviseDeck';
import { ReviewSession, type UnitTone } from './ReviewSession';
import { minutesText, reviewMinutes } from './schedule';
import { StudySetDrawer } from './StudySetDrawer';
import { StudySetMaker } from './StudySetMaker';
import { invalidateCardSources } from './cardCache';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The header's line: nothing while the sets load, else today's count and time or "Nothing due today". */
export function reviseMeta(loading: boolean, queue: readonly ReviewEntry[]): string {
  if (loading) return '';
  if (queue.length === 0) return 'Nothing due today';
  return `${plural(queue.length, 'card', 'cards')} due · ${minutesText(reviewMinutes(queue))}`;
}

export function ReviseHeader({
  meta,
  view,
  onView,
  codes,
  unit,
  onUnit,
  tone,
}: {
  meta: string;
  view: ExamPrepTab;
  onView: (tab: ExamPrepTab) => void;
  codes: readonly string[];
  unit: string | null;
  onUnit: (unit: string | null) => void;
  tone: UnitTone;
}) {
  return (
    <div className="flex flex-col gap-3">
      <PageHeader title="Revise" meta={meta || undefined} />
      <Tabs value={view} onValueChange={(v) => onView(v as ExamPrepTab)}>
        <TabsList aria-label="Revise view">
          {examPrepTabs.map((t) => (
            <TabsTrigger key={t.id} value={t.id}>
              {t.label}
            </TabsTrigger>
          ))}
        </TabsList>
      </Tabs>
      {codes.length > 1 ? (
        <ChipGroup label="Unit">
          <FilterChip on={unit === null} onClick={() => onUnit(null)}>
            All units
          </FilterChip>
          {codes.map((code) => (
            <FilterChip
              key={code}
              on={unit === code}
              data-hue={tone(code) ?? undefined}
              onClick={() => onUnit(unit === code ? null : code)}
            >
              <span aria-hidden="true" className={cn('size-2 rounded-full', unitDotClass(tone(code)))} />
              {code}
            </FilterChip>
          ))}
        </ChipGroup>
      ) : null}
    </div>
  );
}

export function RevisePage() {
  return <ReviseView zaz={useZaz()} />;
}

export function ReviseView({ zaz }: { zaz: ZazValue }) {
  const { studyBlockStore } = useSlots();
  const [query, setQuery] = useSearchParams();
  const codes = useMemo(() => zaz.units.map((u) => u.code.toUpperCase()), [zaz.units]);
  const { unit, tab, review } = readReviseView(query, codes);
  const today = zaz.today;
  const day = useMemo(() => new Date(today.getFullYear(), today.getMonth(), today.getDate()), [today]);
  const tone: UnitTone = useCallback((code) => zaz.unitTone[code.toUpperCase()] ?? null, [zaz.unitTone]);
  const deck = useReviseSets(unit, day);
  const [opened, setOpened] = useState<ReadonlySet<ExamPrepTab>>(() => new Set([tab]));
  const [examsChanged, setExamsChanged] = useState(0);
  const [misses, setMisses] = useState<ReportedMisses | null>(null);
  if (!opened.has(tab)) setOpened(new Set([...opened, tab]));

  const events = zaz.timetable?.events ?? null;
  const schedule = useMemo(
    () => {
      const all = examSchedule({ assessments: zaz.assessments, events, today });
      return unit ? all.filter((e) => e.assessment.unit.toUpperCase() === unit) : all;
    },
    // The counter stands for the typed exam details, which live in storage.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [zaz.assessments, events, today, unit, examsChanged],
  );
  const blocks = useMemo(
    () => studyBlockStore?.allStudyBlocks() ?? [],
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [studyBlockStore, examsChanged],
  );

  const go = (next: URLSearchParams) => setQuery(next);
  const { graded, grade, restart } = useCardGrading(day);
  const start = () => {
    restart();
    go(startingReview(query));
  };
  const stop = useCallback(() => setQuery((q) => stoppingReview(q)), [setQuery]);

  if (review)
    return (
      <div className="flex flex-col gap-4" data-slot="revise-page">
        <PageHeader title="Revise" meta={unit ? `Reviewing ${unit}` : 'Reviewing every unit'} />
        <ReviewSession
          queue={deck.queue}
          today={day}
          graded={graded}
          nextDue={deck.nextDue}
          onGrade={grade}
          onStop={stop}
          tone={tone}
        />
      </div>
    );

  const openSet = query.get('set');
  const stored = openSet ? (deck.allSets.find((s) => s.path === openSet) ?? null) : null;
  const setOpen = (path: string | null) => setQuery((q) => withScope(q, 'set', path), { replace: true });
  const panel = (id: ExamPrepTab, body: ReactNode) =>
    opened.has(id) ? (
      <div key={id} hidden={tab !== id} className={cn(tab !== id && 'hidden')} data-tab={id}>
        {body}
      </div>
    ) : null;

  return (
    <div className="flex flex-col gap-4" data-slot="revise-page">
      <ReviseHeader
        meta={reviseMeta(deck.setsState.loading, deck.queue)}
        view={tab}
        onView={(t) => t !== tab && go(withTab(query, t))}
        codes={codes}
        unit={unit}
        onUnit={(u) => go(withUnit(query, u))}
        tone={tone}
      />
      {panel(
        'cards',
        <CardsTab
          deck={deck}
          today={day}
          onStart={start}
          toast={zaz.toast}
          tone={tone}
          selected={stored?.path ?? null}
          onOpen={(path) => setOpen(path)}
          maker={
            <StudySetMaker
              key={unit ?? '*'}
              units={codes}
              unit={unit}
              primary={deck.queue.length === 0}
              onSaved={(saved) => {
                invalidateCardSources();
                deck.setsState.reload();
                if (saved.path) setOpen(saved.path);
              }}
            />
          }
        />,
      )}
      {panel(
        'practice',
        <PracticeMaker
          key={unit ?? '*'}
          units={codes}
          unit={unit}
          primary
          onMisses={(u, byWeek) => setMisses({ unit: u, misses: byWeek })}
        />,
      )}
      {panel(
        'plan',
        studyBlockStore ? (
          <ExamPlanCard
            exams={schedule}
            entries={blocks}
            events={events ?? []}
            today={today}
            onChanged={() => setExamsChanged((n) => n + 1)}
            toast={zaz.toast}
            store={studyBlockStore}
          />
        ) : null,
      )}
      {panel(
        'coverage',
        <CoverageTab
          unit={unit}
          deck={deck.everyCard}
          exams={schedule}
          misses={misses}
          onUnit={(u) => go(withUnit(query, u))}
          onReview={start}
        />,
      )}
      {stored ? (
        <StudySetDrawer
          key={stored.path}
          stored={stored}
          deck={deck}
          today={day}
          onClose={() => setOpen(null)}
          toast={zaz.toast}
          tone={tone}
        />
      ) : null}
    </div>
  );
}
