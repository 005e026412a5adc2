// A unit's pages: the route's unit resolved against the study data, the header with its
// section tabs, and the overview and assessments views.
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { Link, Navigate, useLocation, useParams } from 'react-router';
import {
  Badge,
  BusyButton,
  Button,
  EmptyState,
  Input,
  PageHeader,
  Section,
  Skeleton,
  StatusChip,
  buttonVariants,
  cn,
  dueInfo,
} from '../ui';
import { heldMarkIds } from '../notifications/changeDigest';
import { digestActions, useChangeDigest } from '../notifications/digestStore';
import { numberText, weightSummary } from '../study/assessments/assessmentEdits';
import { gradeBand, gradeBandClasses } from '../study/assessments/marks';
import type { UnitWorkspace, WorkspaceSlots } from '../shell/contracts/workspaces';
import type { CardsSlots } from '../shell/contracts/cards';
import { UnitAssessmentDrawer } from './UnitAssessmentDrawer';
import { readUnitNotes, useLoad } from './unitLoads';
import {
  AnnouncementsCard,
  ProjectFolders,
  UnitOutline,
  WhatToDoNow,
  outlineRows,
  whatToDoNow,
} from './UnitOverviewCards';
import { WeightsDialog, byDueThenName } from './WeightsDialog';
import { isOpenStatus } from './unitRules';
import { WhereYouStand } from './WhereYouStand';
import { isSessionStream, isUnitCode, paths } from '../shell/paths';
import { AssessmentAiChip, useRuleOf } from '../study/assessments/aiRules';
import { workspaceNotMadeText } from '../deadlines/workspaceCache';
import { shortDate, timeHHMM } from '../study/terms/dates';
import type { Assessment } from '../study/assessments/assessments';
import type { Unit } from '../study/data/studyMerge';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { useSlot, useSlots } from '../shell/registry';
import { PageLink } from '../shell/PageLink';

export type UnitSection = 'overview' | 'weeks' | 'notes' | 'assessments' | 'files';

const sections: readonly { id: UnitSection; label: string; to: (code: string) => string }[] = [
  { id: 'overview', label: 'Overview', to: paths.unit },
  { id: 'weeks', label: 'Weeks', to: (c) => paths.unitWeeks(c) },
  { id: 'notes', label: 'Notes', to: (c) => paths.unitNotes(c) },
  { id: 'assessments', label: 'Assessments', to: (c) => paths.unitAssessments(c) },
  { id: 'files', label: 'Files', to: paths.unitFiles },
];

export function UnitHeader({
  unit,
  current,
  actions,
  title,
}: {
  unit: Unit;
  current: UnitSection;
  actions?: ReactNode;
  title?: string;
}) {
  return (
    <div className="flex flex-col gap-2">
      <PageHeader
        crumb={
          <>
            <Link to={paths.units()}>Units</Link> / {unit.code}
          </>
        }
        title={title ?? (unit.name && unit.name !== unit.code ? unit.name : unit.code)}
        meta={[unit.code, unit.campus].filter(Boolean).join(' · ')}
        actions={actions}
      />
      <nav aria-label="Unit sections" className="flex gap-3 text-sm">
        {sections.map((s) => (
          <Link
            key={s.id}
            to={s.to(unit.code)}
            aria-current={s.id === current ? 'page' : undefined}
            className="aria-[current=page]:font-semibold"
          >
            {s.label}
          </Link>
        ))}
      </nav>
    </div>
  );
}

export function UnitNotFound() {
  return (
    <EmptyState
      title="Unit not found"
      body={
        <>
          <p>That unit is not in your enrolments.</p>
          <p>Units come from Canvas. If you have just enrolled, the next sync brings it in.</p>
        </>
      }
      action={
        <Link to={paths.units()} className={buttonVariants({ variant: 'outline' })}>
          Back to units
        </Link>
      }
    />
  );
}

/** Resolves the route's unit and renders the view for it. */
export function UnitRoute({ render }: { render: (unit: Unit, data: ZazValue) => ReactNode }) {
  const { code } = useParams();
  const data = useZaz();
  return <UnitRouteView code={code} data={data} render={render} />;
}

export function UnitRouteView({
  code,
  data,
  render,
}: {
  code: string | undefined;
  data: ZazValue;
  render: (unit: Unit, data: ZazValue) => ReactNode;
}) {
  if (!code || !isUnitCode(code)) return <Navigate to={paths.units()} replace />;
  const wanted = code.toUpperCase();
  if (data.live.state === 'syncing' && data.units.length === 0) return <Skeleton className="h-40" />;
  const unit = data.units.find((u) => u.code === wanted);
  if (!unit) return <UnitNotFound />;
  return (
    <div key={unit.code}>
      <UnitFolderKeeper code={unit.code} />
      {render(unit, data)}
    </div>
  );
}

/**
 * /units/<code>/weeks lists the unit's weeks, under the notice of an automatic start; a week,
 * /units/<code>/weeks/<week>?stream=…, is studied on the Study page, which this hands over to with
 * the navigation state kept.
 */
export function UnitWeeksRoute({ render }: { render: (unit: Unit, data: ZazValue) => ReactNode }) {
  const { code, week } = useParams();
  const location = useLocation();
  if (code && isUnitCode(code) && week !== undefined) {
    const stream = new URLSearchParams(location.search).get('stream');
    return (
      <Navigate
        to={paths.studyUnit(code, week, isSessionStream(stream) ? stream : 'lecture')}
        replace
        state={location.state}
      />
    );
  }
  return <UnitWeeksList code={code} render={render} />;
}

function UnitWeeksList({
  code,
  render,
}: {
  code: string | undefined;
  render: (unit: Unit, data: ZazValue) => ReactNode;
}) {
  const data = useZaz();
  const Notice = useSlot('AutoStartNotice');
  return (
    <UnitRouteView
      code={code}
      data={data}
      render={(unit, d) => (
        <>
          {Notice ? <Notice unit={unit.code} /> : null}
          {render(unit, d)}
        </>
      )}
    />
  );
}

/** Opening a unit makes its hub and folders in the notes folder when they are missing. */
function UnitFolderKeeper({ code }: { code: string }) {
  const ensure = useSlot('ensureUnitFolder');
  useEffect(() => {
    // A folder that cannot be made now is made by the next session or workspace instead.
    ensure?.(code).catch(() => undefined);
  }, [ensure, code]);
  return null;
}

/** The due of an assessment with its relative text and an absolute "<date> <HH:MM>". */
export function dueDisplay(due: string | null, now: Date) {
  const info = dueInfo(due, now);
  return {
    ...info,
    relative: info.text,
    absolute: info.date ? `${shortDate(info.date)} ${timeHHMM(info.date)}` : '',
  };
}

const weightsOf = (rows: readonly Assessment[]) => weightSummary(rows).warning;

function MarkCell({ a, held, overdue }: { a: Assessment; held: boolean; overdue: boolean }) {
  if (held) return <span className="font-semibold text-link">New mark</span>;
  if (typeof a.mark === 'number')
    return <span className={cn('num', gradeBandClasses[gradeBand(a.mark)])}>{numberText(a.mark)}</span>;
  if (typeof a.mark === 'string' && a.mark.trim()) return <span>{a.mark}</span>;
  // The column is for marks: a status shows only as the overdue warning of open work.
  if (overdue) return <StatusChip status={a.status} overdue />;
  return <span className="text-ink-3">Not marked</span>;
}

async function readWorkspaces(
  list: WorkspaceSlots['listWorkspaces'],
  code: string,
): Promise<readonly UnitWorkspace[]> {
  return list ? list(code) : [];
}

function OwnFolders({
  code,
  folders,
  onMade,
  toast,
}: {
  code: string;
  folders: readonly UnitWorkspace[];
  onMade: (w: UnitWorkspace) => void;
  toast: (text: string) => void;
}) {
  const [name, setName] = useState('');
  const [making, setMaking] = useState(false);
  const make = useSlot('makeOwnFolder');
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!make || !name.trim()) return;
    setMaking(true);
    try {
      onMade(await make(code, name.trim()));
      setName('');
    } catch (err) {
      toast(workspaceNotMadeText(err));
    } finally {
      setMaking(false);
    }
  };
  return (
    <Section title="Your own folders" meta={`${folders.length} not tied to an assessment`}>
      <p className="text-sm text-ink-2">
        A folder for work no assessment above stands for: a reading log, a group's shared notes.
      </p>
      {folders.length ? (
        <ul className="mt-2">
          {folders.map((f) => (
            <li key={f.path}>
              <Link to={paths.unitAssessments(code, f.path)}>{f.name}</Link>
            </li>
          ))}
        </ul>
      ) : null}
      {make ? (
        <form onSubmit={(e) => void submit(e)} className="mt-3 flex gap-2">
          <Input
            aria-label="Folder name"
            placeholder="For example Reading log"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <BusyButton type="submit" busy={making} busyLabel="Making" disabled={!name.trim()}>
            Make a folder
          </BusyButton>
        </form>
      ) : null}
    </Section>
  );
}

export function UnitAssessmentsView({ unit, data }: { unit: Unit; data: ZazValue }) {
  const now = data.today;
  const digest = useChangeDigest();
  const held = heldMarkIds(digest, data.assessments);
  const rows = data.assessments.filter((a) => a.unit === unit.code).sort(byDueThenName);
  const done = rows.filter((a) => !isOpenStatus(a.status)).length;
  const [weightsOpen, setWeightsOpen] = useState(false);
  const [chosen, setChosen] = useState<string | null>(null);
  const listWorkspaces = useSlot('listWorkspaces');
  const { load, retry } = useLoad(() => readWorkspaces(listWorkspaces, unit.code), unit.code);
  const [made, setMade] = useState<UnitWorkspace[]>([]);
  const folders = [...(load.phase === 'ready' ? load.value : []), ...made];
  const workspaceOf = (id: string) => folders.find((w) => w.assessmentId === id) ?? null;
  const selected = rows.find((a) => a.id === chosen) ?? null;
  const warning = weightsOf(rows);
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="assessments" />
      <Section
        aria-label="Assessments"
        title="Assessments"
        meta={`${rows.length} in this unit · ${done} done`}
        action={
          <Button variant="outline" size="sm" onClick={() => setWeightsOpen(true)}>
            Set weights
          </Button>
        }
        footer={warning ? <span>{warning}</span> : null}
      >
        {load.phase === 'error' ? (
          <EmptyState
            size="sm"
            title="The workspace folders could not be read"
            body={load.message}
            action={
              <Button variant="outline" onClick={retry}>
                Retry
              </Button>
            }
          />
        ) : null}
        {rows.length === 0 ? (
          <EmptyState
            title="No assessments yet"
            body="They appear here as Canvas publishes them for this unit, or as you add them in Deadlines."
          />
        ) : (
          <table className="w-full text-sm">
            <thead>
              <tr className="text-left text-ink-3">
                <th>Due</th>
                <th>Assessment</th>
                <th>Weight</th>
                <th>AI use</th>
                <th>Mark</th>
                <th>Workspace</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((a) => {
                const d = dueDisplay(a.due, now);
                const open = isOpenStatus(a.status);
                return (
                  <tr key={a.id} aria-selected={a.id === chosen || undefined}>
                    <td>
                      {d.date ? shortDate(d.date) : (a.dueText ?? 'No date')}{' '}
                      {open && d.date ? <span className={d.className}>{d.relative}</span> : null}
                    </td>
                    <td>
                      <button
                        type="button"
                        className="text-left text-ink hover:underline"
                        onClick={() => setChosen(a.id)}
                      >
                        {a.name}
                      </button>
                      {a.groupWork ? <span className="ms-1 text-ink-3">Group</span> : null}
                      {!a.manual && a.edited && Object.keys(a.edited).length ? (
                        <span className="ms-1 text-ink-3">Edited</span>
                      ) : null}
                    </td>
                    <td>{a.weight === null ? 'None' : `${numberText(a.weight)}%`}</td>
                    <td>
                      <AssessmentAiChip assessment={a} />
                    </td>
                    <td>
                      <MarkCell a={a} held={held.has(a.id)} overdue={open && d.overdue} />
                    </td>
                    <td>{workspaceOf(a.id) ? 'Started' : 'Not started'}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Section>
      <OwnFolders
        code={unit.code}
        folders={folders.filter((w) => w.assessmentId === null)}
        onMade={(w) => setMade((held) => [...held, w])}
        toast={data.toast}
      />
      <WeightsDialog code={unit.code} data={data} open={weightsOpen} onOpenChange={setWeightsOpen} />
      {selected ? (
        <UnitAssessmentDrawer
          assessment={selected}
          held={held.has(selected.id)}
          workspace={workspaceOf(selected.id)}
          onReveal={() => digestActions.revealAssessment(selected.id)}
          onStarted={(w) => setMade((held) => [...held, w])}
          onClose={() => setChosen(null)}
          toast={data.toast}
        />
      ) : null}
    </div>
  );
}

async function readCardsDue(due: CardsSlots['cardsDue'], code: string, now: Date): Promise<number> {
  return due ? due(code, now) : 0;
}

export function UnitOverview({ unit, data }: { unit: Unit; data: ZazValue }) {
  const now = data.today;
  const digest = useChangeDigest();
  const held = heldMarkIds(digest, data.assessments);
  const ruleOf = useRuleOf();
  const rows = data.assessments.filter((a) => a.unit === unit.code);
  const coming = rows
    .filter((a) => isOpenStatus(a.status) && a.due)
    .sort(byDueThenName)
    .slice(0, 4);
  const notesLoad = useLoad((force) => readUnitNotes(unit.code, force), unit.code);
  const { cardsDue, listWorkspaces } = useSlots();
  const cardsLoad = useLoad(() => readCardsDue(cardsDue, unit.code, now), unit.code);
  const foldersLoad = useLoad(() => readWorkspaces(listWorkspaces, unit.code), unit.code);
  const notes =
    notesLoad.load.phase === 'ready' && notesLoad.load.value.folder ? notesLoad.load.value.notes : [];
  const folders = foldersLoad.load.phase === 'ready' ? foldersLoad.load.value : [];
  const todo = whatToDoNow(rows, notes, cardsLoad.load.phase === 'ready' ? cardsLoad.load.value : 0, now);
  const [weightsOpen, setWeightsOpen] = useState(false);
  const [, hurdlesChanged] = useState(0);
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader
        unit={unit}
        current="overview"
        actions={
          <>
            <PageLink to={paths.studyUnit(unit.code)} className={buttonVariants({ variant: 'outline' })}>
              Study this unit
            </PageLink>
            <PageLink to={paths.revise(unit.code)} className={buttonVariants({ variant: 'outline' })}>
              Exam prep
            </PageLink>
          </>
        }
      />
      <WhatToDoNow code={unit.code} todo={todo} now={now} />
      <WeightsDialog code={unit.code} data={data} open={weightsOpen} onOpenChange={setWeightsOpen} />
      <div className="grid gap-4 lg:grid-cols-12">
        <WhereYouStand
          code={unit.code}
          assessments={data.assessments}
          held={held}
          onSetWeights={() => setWeightsOpen(true)}
          onHurdlesChange={() => hurdlesChanged((n) => n + 1)}
        />
        <Section
          span={6}
          aria-label="Coming up"
          title="Coming up"
          action={
            <Link to={paths.unitAssessments(unit.code)} className="text-sm">
              All assessments
            </Link>
          }
        >
          {coming.length === 0 ? (
            <p className="text-ink-2">
              Nothing open with a date. New assessments appear here as Canvas publishes them.
            </p>
          ) : (
            <ul className="flex flex-col gap-1.5">
              {coming.map((a) => {
                const d = dueDisplay(a.due, now);
                const rubric = folders.some((w) => w.assessmentId === a.id && w.hasRubric);
                return (
                  <li key={a.id} className="flex items-center gap-2">
                    <span>{a.name}</span>
                    <span className={cn(d.className)}>{d.relative}</span>
                    {a.weight !== null ? (
                      <span className="text-ink-3">{` · ${numberText(a.weight)}%`}</span>
                    ) : null}
                    {rubric ? <Badge>Rubric</Badge> : null}
                    <AssessmentAiChip assessment={a} />
                  </li>
                );
              })}
            </ul>
          )}
        </Section>
        <ProjectFolders code={unit.code} folders={folders} />
        <UnitOutline
          rows={outlineRows(unit, rows, { now, heldInUnit: rows.some((a) => held.has(a.id)), ruleOf })}
        />
        <div className="lg:col-span-6">
          <AnnouncementsCard code={unit.code} configured={data.live.canvasConfigured} now={now} />
        </div>
      </div>
    </div>
  );
}
