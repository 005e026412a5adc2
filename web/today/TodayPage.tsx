// Today: the one thing that matters next, the semester's figures, what is due this week and
// what changed, in sections the student can reorder or hide.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Link, useNavigate } from 'react-router';
import { motion } from 'motion/react';
import { Button, EmptyState, Skeleton, Stat, UnitAvatar, cn, unitInitials, useMotionAllowed } from '../ui';
import { paths } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import { useFeatures, type Glance } from '../shell/features';
import { useHasPage, useSlot, useSlots } from '../shell/registry';
import { classKind } from '../study/timetable/classes';
import { ErrorBoundary } from '../shell/ErrorBoundary';
import { AssessmentAiChip } from '../study/assessments/aiRules';
import { buildRows, rowDueText } from '../study/assessments/deadlineRows';
import { groupDigestItems } from '../notifications/changeDigest';
import { useChangeDigest } from '../notifications/digestStore';
import { useMarksSummary } from '../study/assessments/useMarksSummary';
import { shortDate, timeHHMM, weekdayLong, monthNames } from '../study/terms/dates';
import {
  dueItems,
  dueWithinWeek,
  greeting,
  nextUpItem,
  nextUpLead,
  nextUpLink,
  packCardSpans,
  todayStarters,
  type NextUpItem,
} from '../study/assessments/marks';
import { teachingWeekNear, termPhase, termPosition } from '../study/terms/terms';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { RollingNumber } from './Drawer';
import { WhatChanged, WhatChangedHeading } from './WhatChanged';
import {
  firstViewToday,
  laterClasses,
  laterTodayLine,
  reviewMinutesText,
  todayClasses,
  todaySections,
  weekProgress,
  type SectionDef,
} from './today';
import { useTodayLayoutEditor } from './layoutStore';
import { AnnouncementsDrawer } from './AnnouncementsDrawer';
import { useWeekSlidesState, weekStatusLine } from './weekLine';
import { useSelectedParam } from '../lib/useSelectedParam';
import { featureCardId, tileId } from './layoutModel';

export function TodayPage() {
  const data = useZaz();
  return <TodayView data={data} now={data.today} />;
}

const noCards = () => null;

/** The built-in sections and the features' Today cards, in their order. */
function useSectionDefs(): (SectionDef | (Omit<SectionDef, 'id'> & { id: string; card: ReactNode }))[] {
  const features = useFeatures();
  return useMemo(() => {
    const cards = features.flatMap((f) =>
      f.todayCard
        ? [
            {
              id: featureCardId(f.id),
              name: f.label,
              width: 6,
              order: f.todayCard.order,
              card: <f.todayCard.Component />,
            },
          ]
        : [],
    );
    return [...todaySections, ...cards].sort((x, y) => x.order - y.order);
  }, [features]);
}

interface GlanceTile {
  id: string;
  name: string;
  glance: Glance;
}

/** Every feature's glances as tiles, in the glances' order; a repeated tile id keeps its first. */
function useGlanceTiles(): GlanceTile[] {
  const features = useFeatures();
  const tiles: GlanceTile[] = [];
  for (const f of features) {
    // The registry's list is fixed for the app's life, so these hooks run in the same order on
    // every render.
    const readGlances = f.useGlance;
    if (!readGlances) continue;
    for (const glance of readGlances()) {
      const id = tileId(f.id, glance.label);
      if (!tiles.some((t) => t.id === id)) tiles.push({ id, name: glance.label, glance });
    }
  }
  return tiles.sort((a, b) => a.glance.order - b.glance.order);
}

export function TodayView({ data, now }: { data: ZazValue; now: Date }) {
  const defs = useSectionDefs();
  const glanceTiles = useGlanceTiles();
  // The tiles' ids and names, so the items change only when they do.
  const tileNames = JSON.stringify(glanceTiles.map((t) => [t.id, t.name]));
  const existing = useMemo(
    () => ({
      cards: defs.map((d) => ({ id: d.id, name: d.name })),
      tiles: (JSON.parse(tileNames) as [string, string][]).map(([id, name]) => ({ id, name })),
    }),
    [defs, tileNames],
  );
  const layout = useTodayLayoutEditor(existing);
  const hasPage = useHasPage();
  const reader = useSelectedParam('read');
  const [editing, setEditing] = useState(false);
  const [adding, setAdding] = useState(false);
  const [focusTarget, setFocusTarget] = useState<string | null>(null);
  const [waves] = useState(() => firstViewToday(now));
  const motionOk = useMotionAllowed();
  const pageRef = useRef<HTMLDivElement>(null);
  const digest = useChangeDigest();
  const classes = useMemo(() => todayClasses(data.timetable, now), [data.timetable, now]);
  const next = useMemo(() => nextUpItem(now, classes, data.assessments), [now, classes, data.assessments]);
  const later = laterClasses(classes, next, now);
  const phase = termPhase(now);
  const position = termPosition(now);
  const assistant = useSlots();
  const { AddDeadlineDialog, CanvasTokenExpiryNotice, CrossListQuestions } = assistant;
  const noAi = assistant.useAiPolicy?.().noAi ?? assistant.isNoAiMode?.() ?? false;

  // Keyboard focus follows the control that moved or came back.
  useEffect(() => {
    if (!focusTarget) return;
    const root = pageRef.current;
    const id = focusTarget.slice(0, focusTarget.lastIndexOf('|'));
    const el =
      root?.querySelector<HTMLButtonElement>(`[data-focus="${focusTarget}"]:not(:disabled)`) ??
      root?.querySelector<HTMLButtonElement>(`[data-focus^="${id}|"]:not(:disabled)`);
    el?.focus();
    setFocusTarget(null);
  }, [focusTarget, layout.cards, layout.tiles]);

  if (data.live.state === 'syncing')
    return (
      <div aria-busy="true" className="flex flex-col gap-4">
        <Skeleton className="h-32" />
        {Array.from({ length: 5 }, (_, i) => (
          <Skeleton key={i} className="h-24" />
        ))}
      </div>
    );

  const lead = nextUpLead(now, next);
  const def = (id: string) => defs.find((d) => d.id === id);
  const nameOf = (id: string) => def(id)?.name ?? id;
  const visible = layout.cards.filter((c) => !c.hidden).map((c) => c.id);
  const hidden = layout.cards.filter((c) => c.hidden).map((c) => c.id);
  const shownTiles = layout.tiles.filter((t) => !t.hidden);
  const hiddenTiles = layout.tiles.filter((t) => t.hidden);
  const glanceOf = (id: string) => glanceTiles.find((t) => t.id === id)?.glance;
  const spans = packCardSpans(visible.map((id) => def(id)?.width ?? 6));

  const moveBy = (id: string, by: -1 | 1) => {
    layout.moveBy('cards', id, by, 'visible');
    setFocusTarget(`${id}|${by < 0 ? 'earlier' : 'later'}`);
  };

  const dueThisWeek = dueWithinWeek(now, data.assessments).length;
  const changeGroups = groupDigestItems(
    digest.items.filter((i) => i.kind === 'moved' || i.kind === 'file'),
  ).length;
  const starters =
    assistant.askAssistant && !noAi
      ? todayStarters({
          dueThisWeek: dueThisWeek > 0,
          week: teachingWeekNear(now),
          changed: changeGroups > 0,
        })
      : [];

  const sectionBody = (id: string): ReactNode => {
    switch (id) {
      case 'next-up':
        return <NextUp data={data} now={now} next={next} later={later} classesToday={classes.length} />;
      case 'semester':
        return <Semester data={data} />;
      case 'due':
        return <DueWeek data={data} now={now} />;
      case 'changed':
        return <WhatChanged now={now} />;
      default: {
        const d = def(id);
        return d && 'card' in d ? d.card : null;
      }
    }
  };

  return (
    <div ref={pageRef} data-slot="today-page" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-start gap-4">
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <p className="text-sm text-ink-3">
            {greeting(data.live.me?.name)}{' '}
            <motion.span
              aria-hidden="true"
              data-slot="wave"
              data-waving={waves || undefined}
              className="inline-block origin-[70%_70%]"
              animate={waves && motionOk ? { rotate: [0, 14, -8, 14, -4, 10, 0] } : undefined}
              transition={{ duration: 1.6 }}
            >
              👋
            </motion.span>
            {` · ${weekdayLong[now.getDay()]} ${now.getDate()} ${monthNames[now.getMonth()]}`}
          </p>
          <h1 className="type-title">
            {lead.lead}
            {lead.due ? ' ' : ''}
            {lead.due ? <span className={cn(lead.urgent && 'text-urgent-text')}>{lead.due}</span> : null}.
          </h1>
          {starters.length > 0 ? (
            <div className="flex flex-wrap gap-2" role="group" aria-label="Ask Vessa">
              {starters.map((st) => (
                <Button
                  key={st.label}
                  size="sm"
                  variant="outline"
                  onClick={() => assistant.askAssistant?.(st.text)}
                >
                  {st.label}
                </Button>
              ))}
            </div>
          ) : null}
          <div className="flex gap-2">
            {AddDeadlineDialog ? (
              <Button variant="outline" onClick={() => setAdding(true)}>
                Add a deadline
              </Button>
            ) : null}
            <Button
              variant="ghost"
              onClick={() => {
                if (editing) layout.dismissUndo();
                setEditing((e) => !e);
              }}
            >
              {editing ? 'Done' : 'Edit layout'}
            </Button>
          </div>
        </div>
        {position.kind === 'teaching' ? (
          <WeekWidget week={position.week} weeks={position.term.weeks} detail={phase.detail} />
        ) : null}
      </header>
      <AnnouncementsDrawer id={reader.id} now={now} data={data} onClose={reader.close} />
      {CanvasTokenExpiryNotice ? <CanvasTokenExpiryNotice /> : null}
      {AddDeadlineDialog ? <AddDeadlineDialog open={adding} onOpenChange={setAdding} data={data} /> : null}
      <p role="status" className="sr-only">
        {layout.message}
      </p>
      {editing ? (
        <div className="flex flex-col gap-2 text-sm">
          <p>Move a section earlier or later, or hide the ones you do not use. Nothing is deleted.</p>
          {layout.undo ? (
            <p>
              {`${layout.undo.name} hidden`}{' '}
              <Button
                size="sm"
                variant="ghost"
                data-focus="undo|"
                onClick={() => {
                  setFocusTarget(`${layout.undo!.id}|hide`);
                  layout.undoHide();
                }}
              >
                Undo
              </Button>
            </p>
          ) : null}
          {layout.customised ? (
            <Button
              size="sm"
              variant="outline"
              className="self-start"
              onClick={() => {
                layout.reset();
              }}
            >
              Reset
            </Button>
          ) : null}
          {hidden.length + hiddenTiles.length > 0 ? (
            <div role="group" aria-label="Hidden" className="flex flex-wrap items-center gap-2">
              <span className="text-ink-3">Hidden</span>
              {hiddenTiles.map((t) => (
                <Button
                  key={t.id}
                  size="sm"
                  variant="ghost"
                  onClick={() => {
                    layout.setHidden('tiles', t.id, false);
                    setFocusTarget(`${t.id}|hide`);
                  }}
                >
                  {`Show ${t.name}`}
                </Button>
              ))}
              {hidden.map((id) => (
                <Button
                  key={id}
                  size="sm"
                  variant="ghost"
                  onClick={() => {
                    layout.setHidden('cards', id, false);
                    setFocusTarget(`${id}|hide`);
                  }}
                >
                  {`Show ${nameOf(id)}`}
                </Button>
              ))}
            </div>
          ) : null}
        </div>
      ) : null}
      {CrossListQuestions ? <CrossListQuestions data={data} compact /> : null}
      {shownTiles.length > 0 ? (
        <ul aria-label="At a glance" className="flex flex-wrap gap-3">
          {shownTiles.map((t, i) => {
            const g = glanceOf(t.id);
            if (!g) return null;
            return (
              <li
                key={t.id}
                data-slot="glance-tile"
                className="flex flex-col gap-1 rounded-lg border border-line p-3"
              >
                <Stat
                  label={g.label}
                  value={g.value}
                  sub={g.sub}
                  to={g.to && hasPage(g.to) ? g.to : undefined}
                />
                {editing ? (
                  <div className="flex flex-wrap gap-1">
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${t.id}|earlier`}
                      disabled={i === 0}
                      onClick={() => {
                        layout.moveBy('tiles', t.id, -1, 'visible');
                        setFocusTarget(`${t.id}|earlier`);
                      }}
                    >
                      {`Move ${t.name} earlier`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${t.id}|later`}
                      disabled={i === shownTiles.length - 1}
                      onClick={() => {
                        layout.moveBy('tiles', t.id, 1, 'visible');
                        setFocusTarget(`${t.id}|later`);
                      }}
                    >
                      {`Move ${t.name} later`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${t.id}|hide`}
                      aria-label={`Hide ${t.name}`}
                      onClick={() => {
                        layout.setHidden('tiles', t.id, true);
                        setFocusTarget('undo|');
                      }}
                    >
                      Hide
                    </Button>
                  </div>
                ) : null}
              </li>
            );
          })}
        </ul>
      ) : null}
      {visible.length === 0 ? (
        <p className="text-ink-2">Every section is hidden. Edit layout brings them back.</p>
      ) : (
        <div className="grid grid-cols-12 gap-4">
          {visible.map((id, i) => (
            <section
              key={id}
              aria-label={nameOf(id)}
              className="rounded-lg border border-line p-4"
              style={{ gridColumn: `span ${spans[i]} / span ${spans[i]}` }}
            >
              <div className="mb-2 flex flex-wrap items-center gap-2">
                <h2 className="type-section">
                  {id === 'changed' ? <WhatChangedHeading now={now} /> : nameOf(id)}
                </h2>
                {editing ? (
                  <div className="ms-auto flex flex-wrap gap-1">
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${id}|earlier`}
                      disabled={i === 0}
                      onClick={() => moveBy(id, -1)}
                    >
                      {`Move ${nameOf(id)} earlier`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${id}|later`}
                      disabled={i === visible.length - 1}
                      onClick={() => moveBy(id, 1)}
                    >
                      {`Move ${nameOf(id)} later`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      data-focus={`${id}|hide`}
                      aria-label={`Hide ${nameOf(id)}`}
                      onClick={() => {
                        layout.setHidden('cards', id, true);
                        setFocusTarget('undo|');
                      }}
                    >
                      Hide
                    </Button>
                  </div>
                ) : null}
              </div>
              <ErrorBoundary label={nameOf(id)}>{sectionBody(id)}</ErrorBoundary>
            </section>
          ))}
        </div>
      )}
    </div>
  );
}

/** The compact teaching-week display of the hero: the week, of how many, and a line. */
export function WeekWidget({ week, weeks, detail }: { week: number; weeks: number; detail: string | null }) {
  return (
    <div data-slot="week-widget" className="flex w-48 flex-col gap-1 rounded-lg border border-line p-3">
      <p className="flex items-baseline gap-1">
        <span className="type-section">{`Week ${week}`}</span>
        <span className="text-sm text-ink-3">{`of ${weeks}`}</span>
      </p>
      <div
        role="progressbar"
        aria-label={`Week ${week} of ${weeks}`}
        aria-valuemin={0}
        aria-valuemax={weeks}
        aria-valuenow={week}
        className="h-1 overflow-hidden rounded-full bg-line"
      >
        <div
          className="h-full rounded-full bg-action"
          style={{ width: `${weekProgress(week, weeks) * 100}%` }}
        />
      </div>
      {detail ? <p className="text-sm text-ink-2">{detail}</p> : null}
    </div>
  );
}

function NextUp({
  data,
  now,
  next,
  later,
  classesToday,
}: {
  data: ZazValue;
  now: Date;
  next: NextUpItem | null;
  later: ReturnType<typeof laterClasses>;
  classesToday: number;
}) {
  const navigate = useNavigate();
  const laterLine =
    later.length > 0 ? (
      <p className="mt-2 text-sm">
        <span className="text-ink-3">Later today</span> {laterTodayLine(later)}
      </p>
    ) : null;
  if (!next) {
    const nothingAtAll = dueItems(now, data.assessments).length === 0 && classesToday === 0;
    if (!nothingAtAll)
      return (
        <>
          <p className="text-ink-2">Nothing due and no class soon.</p>
          {laterLine}
        </>
      );
    const failed = data.live.state === 'error';
    const body = failed
      ? 'Canvas sync failed. Check your token in Settings, then sync again.'
      : data.live.canvasConfigured
        ? 'Your next class or deadline shows here as your timetable and Canvas publish them.'
        : 'Connect Canvas and your timetable in Settings to see what is next.';
    return (
      <>
        <EmptyState
          title="Nothing here yet"
          body={body}
          action={
            failed || !data.live.canvasConfigured ? (
              <Button variant="outline" onClick={() => navigate(paths.settings('connections'))}>
                Open settings
              </Button>
            ) : undefined
          }
        />
        {laterLine}
      </>
    );
  }
  const link = nextUpLink(next);
  const lead = nextUpLead(now, next);
  return (
    <div className="flex flex-col gap-1">
      <Link to={link.to} className="text-sm text-ink-3">
        {`${link.label} ›`}
      </Link>
      <p className={cn('type-title', lead.urgent && 'text-urgent-text')}>{lead.due}</p>
      {next.kind === 'class' ? (
        <>
          <p>
            {`${[next.unit, next.title].filter(Boolean).join(' ')}, ${timeHHMM(next.at)} to ${timeHHMM(next.end)}`}
            {next.where ? ` · ${next.where}` : ''}
          </p>
          <ClassExtras
            unit={next.unit}
            title={next.title}
            at={next.at}
            toUnitPage={link.to.startsWith('/units/')}
            canvas={data.live.canvasConfigured}
          />
        </>
      ) : (
        <>
          <p className="font-semibold">{next.title}</p>
          <p className="text-sm text-ink-2">
            {`${next.unit} · Due ${shortDate(next.at)}, ${timeHHMM(next.at)}`}
            {next.weight !== null ? ` · ${next.weight}%` : ''}{' '}
            <AssessmentAiChip
              assessment={data.assessments.find((a) => a.id === next.id) ?? { id: next.id, ai: 'na' }}
            />
          </p>
        </>
      )}
      {laterLine}
    </div>
  );
}

/** Under a class: the line about its week's slides and notes, and the capture button. */
function ClassExtras({
  unit,
  title,
  at,
  toUnitPage,
  canvas,
}: {
  unit: string | null;
  title: string;
  at: Date;
  toUnitPage: boolean;
  canvas: boolean;
}) {
  const week = teachingWeekNear(at);
  const stream = classKind(title) ?? 'lecture';
  const { sessionExists, startCapture: capture } = useSlots();
  const slides = useWeekSlidesState(unit ?? '', stream, week ?? 0, canvas && !!unit && week !== null);
  if (!unit) return null;
  return (
    <>
      {week !== null ? (
        <p data-slot="week-status" className="text-sm text-ink-2">
          {weekStatusLine({
            week,
            stream,
            slides,
            notesStarted: sessionExists?.(unit, stream, week) ?? false,
          })}
        </p>
      ) : null}
      {capture && toUnitPage ? (
        <Button size="sm" variant="outline" className="self-start" onClick={() => capture(unit, stream)}>
          Start capture
        </Button>
      ) : null}
    </>
  );
}

function Semester({ data }: { data: ZazValue }) {
  const summary = useMarksSummary(data);
  const cards = (useSlot('useCardsDue') ?? noCards)();
  const figures: { label: string; value: ReactNode; sub?: string; to: string }[] = [];
  const oneDecimal = (n: number) => n.toFixed(1);
  if (summary.average !== null)
    figures.push({
      label: 'Semester average',
      value: <RollingNumber value={summary.average} format={oneDecimal} />,
      to: paths.units(),
    });
  if (summary.degree !== null)
    figures.push({
      label: 'Degree WAM',
      value: <RollingNumber value={summary.degree} format={oneDecimal} />,
      to: paths.units(),
    });
  if (cards && cards.due > 0)
    figures.push({
      label: 'Cards due',
      value: String(cards.due),
      sub: reviewMinutesText(cards.minutes),
      to: paths.revise(),
    });
  if (data.live.vault)
    figures.push({ label: 'Notes', value: String(data.live.vault.notes), to: paths.brain() });
  return (
    <div className="flex flex-col gap-2">
      {figures.length === 0 ? (
        <p className="text-ink-2">
          Your average shows here once a mark is released, and cards to revise once you make a study set.
        </p>
      ) : (
        <dl className="flex flex-wrap gap-6">
          {figures.map((f) => (
            <div key={f.label} data-figure={f.label} className="flex flex-col">
              <dt className="text-sm text-ink-3">{f.label}</dt>
              <dd>
                <PageLink to={f.to} className="type-title num" plain>
                  {f.value}
                </PageLink>
              </dd>
              {f.sub ? <dd className="text-sm text-ink-3">{f.sub}</dd> : null}
            </div>
          ))}
        </dl>
      )}
      {summary.edited ? <p className="text-sm text-ink-3">{summary.edited}</p> : null}
      <Link to={paths.units()} className="text-sm">
        Units ›
      </Link>
    </div>
  );
}

function DueWeek({ data, now }: { data: ZazValue; now: Date }) {
  const items = dueWithinWeek(now, data.assessments);
  const rows = buildRows(
    items.map((i) => i.assessment),
    [],
  );
  const allDeadlines = (
    <Link to={paths.deadlines()} className="text-sm">
      All deadlines ›
    </Link>
  );
  if (items.length === 0) {
    const notConnected = !data.live.canvasConfigured || data.live.state === 'error';
    if (notConnected && dueItems(now, data.assessments).length === 0)
      return (
        <div className="flex flex-col">
          {allDeadlines}
          <p className="text-ink-2">Deadlines show here once Canvas is connected, or once you add one.</p>
        </div>
      );
    const later = dueItems(now, data.assessments)[0];
    return (
      <div className="flex flex-col">
        {allDeadlines}
        <p className="text-ink-2">
          Nothing due in the next 7 days.
          {later ? ` Next is ${later.assessment.name}, ${shortDate(later.at)}.` : ''}
        </p>
      </div>
    );
  }
  return (
    <div className="flex flex-col">
      {allDeadlines}
      <div className="grid grid-cols-[1fr_80px_150px_140px] gap-3 text-sm text-ink-3">
        <span>Assessment</span>
        <span>Weight</span>
        <span>AI use</span>
        <span>Due</span>
      </div>
      {rows.map((r) => {
        const d = rowDueText(r, now);
        return (
          <Link
            key={r.id}
            to={paths.deadlines(r.id)}
            className="grid grid-cols-[1fr_80px_150px_140px] items-center gap-3 py-1"
          >
            <span className="flex min-w-0 items-center gap-2">
              <UnitAvatar
                code={r.assessment.unit}
                initials={unitInitials(
                  r.assessment.unit,
                  data.units.map((u) => u.code),
                )}
                tone={data.unitTone[r.assessment.unit]}
              />
              <span className="truncate">
                {r.assessment.name} <span className="text-ink-3">{r.assessment.unit}</span>
              </span>
            </span>
            <span>
              {r.assessment.hurdle ? 'Hurdle' : r.assessment.weight === null ? '' : `${r.assessment.weight}%`}
            </span>
            <AssessmentAiChip assessment={r.assessment} />
            <span className={d.className}>{d.text}</span>
          </Link>
        );
      })}
    </div>
  );
}
