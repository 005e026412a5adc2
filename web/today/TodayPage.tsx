// Today: the one thing that matters next, the semester's figures, what is due this week and
// what changed, in sections the student can reorder or hide.
import { useMemo, useState, type ReactNode } from 'react';
import { Link, useNavigate } from 'react-router';
import { AiRuleChip, Button, EmptyState, Skeleton, cn } from '../ui';
import { paths } from '../shell/paths';
import { ErrorBoundary } from '../shell/ErrorBoundary';
import { AddDeadlineDialog } from '../deadlines/AddDeadlineDialog';
import { CanvasTokenExpiryNotice } from '../settings/connections/canvas';
import { CrossListQuestions } from '../deadlines/CrossListQuestions';
import { aiRule } from '../deadlines/DeadlinesPage';
import { buildRows, rowDueText } from '../deadlines/rows';
import { groupDigestItems, whatChangedHeading, itemTimeText, type DigestEntry } from '../study/changeDigest';
import { digestActions, useChangeDigest } from '../study/digestStore';
import { shortDate, timeHHMM, weekdayLong, monthNames } from '../study/dates';
import {
  dueItems,
  dueWithinWeek,
  greeting,
  marksSummary,
  nextUpItem,
  nextUpLead,
  nextUpLink,
  packCardSpans,
  type NextUpItem,
} from '../study/marks';
import { termPhase } from '../study/terms';
import { useZaz, type ZazValue } from '../study/ZazProvider';
import {
  defaultLayout,
  hideSection,
  isDefaultLayout,
  laterClasses,
  laterTodayLine,
  moveSection,
  todayClasses,
  todaySections,
  type Layout,
} from './today';

export function TodayPage() {
  const data = useZaz();
  return <TodayView data={data} now={data.today} />;
}

const changedShown = 6;

export function TodayView({ data, now }: { data: ZazValue; now: Date }) {
  const [layout, setLayout] = useState<Layout>(defaultLayout);
  const [editing, setEditing] = useState(false);
  const [adding, setAdding] = useState(false);
  const [announce, setAnnounce] = useState('');
  const [lastHidden, setLastHidden] = useState<string | null>(null);
  const ids = todaySections.map((s) => s.id);
  const classes = useMemo(() => todayClasses(data.timetable, now), [data.timetable, now]);
  const next = useMemo(() => nextUpItem(now, classes, data.assessments), [now, classes, data.assessments]);
  const later = laterClasses(classes, next, now);
  const phase = termPhase(now);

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
  const nameOf = (id: string) => todaySections.find((s) => s.id === id)?.name ?? id;
  const visible = layout.order.filter((id) => !layout.hidden.includes(id));
  const spans = packCardSpans(visible.map((id) => todaySections.find((s) => s.id === id)?.width ?? 6));

  const sectionBody: Record<string, ReactNode> = {
    'next-up': <NextUp data={data} now={now} next={next} later={later} classesToday={classes.length} />,
    semester: <Semester data={data} />,
    due: <DueWeek data={data} now={now} />,
    changed: <Changed now={now} />,
  };

  return (
    <div data-slot="today-page" className="flex flex-col gap-4">
      <header className="flex flex-col gap-2">
        <p className="text-sm text-ink-3">
          {greeting(data.live.me?.name)} <span aria-hidden="true">👋</span>
          {` · ${weekdayLong[now.getDay()]} ${now.getDate()} ${monthNames[now.getMonth()]}`}
        </p>
        <h1 className="type-title">
          {lead.lead}
          {lead.due ? ' ' : ''}
          {lead.due ? <span className={cn(lead.urgent && 'text-urgent-text')}>{lead.due}</span> : null}.
        </h1>
        {phase.phase === 'teaching' ? (
          <p className="text-sm text-ink-2">
            {phase.label.replace(/ of \d+$/, '')}
            {phase.detail ? ` · ${phase.detail}` : ''}
          </p>
        ) : null}
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setAdding(true)}>
            Add a deadline
          </Button>
          <Button variant="ghost" onClick={() => setEditing((e) => !e)}>
            {editing ? 'Done' : 'Edit layout'}
          </Button>
        </div>
      </header>
      <CanvasTokenExpiryNotice />
      <AddDeadlineDialog open={adding} onOpenChange={setAdding} data={data} />
      <p role="status" className="sr-only">
        {announce}
      </p>
      {editing ? (
        <div className="flex flex-col gap-2 text-sm">
          <p>Move a section earlier or later, or hide the ones you do not use. Nothing is deleted.</p>
          {lastHidden ? (
            <p>
              {`${nameOf(lastHidden)} hidden`}{' '}
              <Button
                size="sm"
                variant="ghost"
                onClick={() => {
                  setLayout((l) => hideSection(l, lastHidden, false));
                  setLastHidden(null);
                }}
              >
                Undo
              </Button>
            </p>
          ) : null}
          {!isDefaultLayout(layout, ids) ? (
            <Button size="sm" variant="outline" onClick={() => setLayout(defaultLayout())}>
              Reset
            </Button>
          ) : null}
          {layout.hidden.length > 0 ? (
            <div role="group" aria-label="Hidden" className="flex flex-wrap gap-2">
              <span className="text-ink-3">Hidden</span>
              {layout.hidden.map((id) => (
                <Button
                  key={id}
                  size="sm"
                  variant="ghost"
                  onClick={() => setLayout((l) => hideSection(l, id, false))}
                >
                  {`Show ${nameOf(id)}`}
                </Button>
              ))}
            </div>
          ) : null}
        </div>
      ) : null}
      <CrossListQuestions data={data} compact />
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
              <div className="mb-2 flex items-center gap-2">
                <h2 className="type-section">
                  {id === 'changed' ? <ChangedHeading now={now} /> : nameOf(id)}
                </h2>
                {editing ? (
                  <div className="ms-auto flex gap-1">
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={i === 0}
                      onClick={() => {
                        setLayout((l) => moveSection(l, id, -1));
                        setAnnounce(`${nameOf(id)} moved earlier`);
                      }}
                    >
                      {`Move ${nameOf(id)} earlier`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={i === visible.length - 1}
                      onClick={() => {
                        setLayout((l) => moveSection(l, id, 1));
                        setAnnounce(`${nameOf(id)} moved later`);
                      }}
                    >
                      {`Move ${nameOf(id)} later`}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`Hide ${nameOf(id)}`}
                      onClick={() => {
                        setLayout((l) => hideSection(l, id, true));
                        setLastHidden(id);
                      }}
                    >
                      Hide
                    </Button>
                  </div>
                ) : null}
              </div>
              <ErrorBoundary label={nameOf(id)}>{sectionBody[id]}</ErrorBoundary>
            </section>
          ))}
        </div>
      )}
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
        <p>
          {`${[next.unit, next.title].filter(Boolean).join(' ')}, ${timeHHMM(next.at)} to ${timeHHMM(next.end)}`}
          {next.where ? ` · ${next.where}` : ''}
        </p>
      ) : (
        <>
          <p className="font-semibold">{next.title}</p>
          <p className="text-sm text-ink-2">
            {`${next.unit} · Due ${shortDate(next.at)}, ${timeHHMM(next.at)}`}
            {next.weight !== null ? ` · ${next.weight}%` : ''}{' '}
            <AiRuleChip rule={aiRule(data.assessments.find((a) => a.id === next.id)?.ai ?? 'na')} />
          </p>
        </>
      )}
      {laterLine}
    </div>
  );
}

function Semester({ data }: { data: ZazValue }) {
  const summary = marksSummary(
    data.units,
    data.past.flatMap((p) =>
      typeof p.mark === 'number' && typeof p.credit === 'number'
        ? [{ mark: p.mark, credit: p.credit, term: p.term, name: p.name }]
        : [],
    ),
  );
  const figures: { label: string; value: string; to: string }[] = [];
  if (summary.average !== null)
    figures.push({ label: 'Semester average', value: summary.average.toFixed(1), to: paths.units() });
  if (summary.degree !== null)
    figures.push({ label: 'Degree WAM', value: summary.degree.toFixed(1), to: paths.units() });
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
            <Link key={f.label} to={f.to} className="flex flex-col">
              <dt className="text-sm text-ink-3">{f.label}</dt>
              <dd className="type-title num">{f.value}</dd>
            </Link>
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
  if (items.length === 0) {
    const notConnected = !data.live.canvasConfigured || data.live.state === 'error';
    if (notConnected && dueItems(now, data.assessments).length === 0)
      return <p className="text-ink-2">Deadlines show here once Canvas is connected, or once you add one.</p>;
    const later = dueItems(now, data.assessments)[0];
    return (
      <p className="text-ink-2">
        Nothing due in the next 7 days.
        {later ? ` Next is ${later.assessment.name}, ${shortDate(later.at)}.` : ''}
      </p>
    );
  }
  return (
    <div className="flex flex-col">
      <Link to={paths.deadlines()} className="text-sm">
        All deadlines ›
      </Link>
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
            <span>
              {r.assessment.name} <span className="text-ink-3">{r.assessment.unit}</span>
            </span>
            <span>
              {r.assessment.hurdle ? 'Hurdle' : r.assessment.weight === null ? '' : `${r.assessment.weight}%`}
            </span>
            <AiRuleChip rule={aiRule(r.assessment.ai)} />
            <span className={d.className}>{d.text}</span>
          </Link>
        );
      })}
    </div>
  );
}

const todayEntries = (items: Parameters<typeof groupDigestItems>[0]) =>
  groupDigestItems(items.filter((i) => i.kind === 'moved' || i.kind === 'file'));

function ChangedHeading({ now }: { now: Date }) {
  const digest = useChangeDigest();
  const entries = todayEntries(digest.items);
  return <>{whatChangedHeading(entries.length > 0 ? digest.since : null, now)}</>;
}

function entryText(e: DigestEntry): string {
  switch (e.kind) {
    case 'files':
      return `${e.items.length} new files ${e.unit}: ${e.items[0].title} and ${e.items.length - 1} more`;
    case 'file':
      return `New file ${e.unit} ${e.title}`;
    case 'moved': {
      const to = shortDate(new Date(e.to));
      return e.from
        ? `Due date moved ${e.unit} ${e.title}, ${shortDate(new Date(e.from))} → ${to}`
        : `Due date set ${e.unit} ${e.title}, ${to}`;
    }
    default:
      return e.title;
  }
}

function Changed({ now }: { now: Date }) {
  const digest = useChangeDigest();
  const [all, setAll] = useState(false);
  const entries = todayEntries(digest.items);
  if (entries.length === 0)
    return (
      <p className="text-ink-2">
        {digest.baseline
          ? 'Nothing new since you last looked. Moved due dates and new files show here.'
          : 'Moved due dates and new files show here from your next sync.'}
      </p>
    );
  const shown = all ? entries : entries.slice(0, changedShown);
  return (
    <div className="flex flex-col gap-1">
      <Button
        size="sm"
        variant="ghost"
        className="self-end"
        onClick={() => digestActions.markSeen({ kinds: ['moved', 'file'] })}
      >
        Mark all seen
      </Button>
      <ul>
        {shown.map((e) => (
          <li key={e.id}>
            <Link
              to={e.kind === 'moved' ? paths.deadlines(e.assessmentId) : paths.unitFiles(e.unit)}
              className="flex justify-between gap-3"
            >
              <span>{entryText(e)}</span>
              <span className="text-ink-3">{itemTimeText(e.at, now)}</span>
            </Link>
          </li>
        ))}
      </ul>
      {entries.length > changedShown ? (
        <Button size="sm" variant="ghost" onClick={() => setAll((a) => !a)}>
          {all ? 'Show fewer' : `Show all ${entries.length}`}
        </Button>
      ) : null}
    </div>
  );
}
