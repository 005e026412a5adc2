// A unit's pages: the route's unit resolved against the study data, the header with its
// section tabs, and the overview and assessments views.
import { useState, type ReactNode } from 'react';
import { Link, Navigate, useParams } from 'react-router';
import {
  AiRuleChip,
  Button,
  EmptyState,
  buttonVariants,
  PageHeader,
  Skeleton,
  StatusChip,
  cn,
  dueInfo,
} from '../ui';
import { isUnitCode, paths } from '../shell/paths';
import { aiRule } from '../deadlines/DeadlinesPage';
import { shortDate, timeHHMM } from '../study/dates';
import type { Assessment } from '../study/assessments';
import type { Unit } from '../study/studyMerge';
import { useZaz, type ZazValue } from '../study/ZazProvider';
import { weightSummary } from '../study/assessmentEdits';
import { WeightsDialog } from './WeightsDialog';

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
  return <div key={unit.code}>{render(unit, data)}</div>;
}

const byDueThenName = (a: Assessment, b: Assessment) => {
  const x = a.due ? Date.parse(a.due) : Infinity;
  const y = b.due ? Date.parse(b.due) : Infinity;
  return x !== y ? x - y : a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
};

const isOpenStatus = (a: Assessment) => a.status === 'todo' || a.status === 'doing';

/** The due of an assessment with its relative text and an absolute "<date> <HH:MM>". */
export function dueDisplay(due: string | null, now: Date) {
  const info = dueInfo(due, now);
  return {
    ...info,
    relative: info.text,
    absolute: info.date ? `${shortDate(info.date)} ${timeHHMM(info.date)}` : '',
  };
}

export function UnitAssessmentsView({ unit, data }: { unit: Unit; data: ZazValue }) {
  const now = data.today;
  const rows = data.assessments.filter((a) => a.unit === unit.code).sort(byDueThenName);
  const done = rows.filter((a) => !isOpenStatus(a)).length;
  const [weights, setWeights] = useState(false);
  const warning = rows.length ? weightSummary(rows).warning : null;
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="assessments" />
      <section aria-label="Assessments">
        <PageHeader
          title="Assessments"
          meta={`${rows.length} in this unit · ${done} done`}
          actions={
            <Button variant="outline" onClick={() => setWeights(true)}>
              Set weights
            </Button>
          }
        />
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
              </tr>
            </thead>
            <tbody>
              {rows.map((a) => {
                const d = dueDisplay(a.due, now);
                const open = isOpenStatus(a);
                return (
                  <tr key={a.id}>
                    <td>
                      {d.date ? shortDate(d.date) : 'No date'}{' '}
                      {open && d.date ? <span className={d.className}>{d.relative}</span> : null}
                    </td>
                    <td>
                      {a.name}
                      {a.groupWork ? <span className="ms-1 text-ink-3">Group</span> : null}
                      {!a.manual && a.edited && Object.keys(a.edited).length ? (
                        <span className="ms-1 text-ink-3">Edited</span>
                      ) : null}
                    </td>
                    <td>{a.weight === null ? 'None' : `${a.weight}%`}</td>
                    <td>
                      <AiRuleChip rule={aiRule(a.ai)} />
                    </td>
                    <td>
                      {typeof a.mark === 'number' ? (
                        a.mark
                      ) : typeof a.mark === 'string' ? (
                        a.mark
                      ) : (
                        <StatusChip status={a.status} overdue={open && d.overdue} />
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        {warning ? <p className="mt-3 text-sm text-ink-3">{warning}</p> : null}
      </section>
      <WeightsDialog unit={unit} data={data} open={weights} onClose={() => setWeights(false)} />
    </div>
  );
}

export function UnitOverview({ unit, data }: { unit: Unit; data: ZazValue }) {
  const now = data.today;
  const coming = data.assessments
    .filter((a) => a.unit === unit.code && isOpenStatus(a) && a.due)
    .sort(byDueThenName)
    .slice(0, 4);
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader
        unit={unit}
        current="overview"
        actions={
          <>
            <Link to={paths.studyUnit(unit.code)} className={buttonVariants({ variant: 'outline' })}>
              Study this unit
            </Link>
            <Link to={paths.revise(unit.code)} className={buttonVariants({ variant: 'outline' })}>
              Exam prep
            </Link>
          </>
        }
      />
      <section aria-label="Coming up" className="rounded-lg border border-line p-4">
        <div className="flex items-center">
          <h2 className="type-section">Coming up</h2>
          <Link to={paths.unitAssessments(unit.code)} className="ms-auto text-sm">
            All assessments
          </Link>
        </div>
        {coming.length === 0 ? (
          <p className="text-ink-2">
            Nothing open with a date. New assessments appear here as Canvas publishes them.
          </p>
        ) : (
          <ul>
            {coming.map((a) => {
              const d = dueDisplay(a.due, now);
              return (
                <li key={a.id} className="flex items-center gap-2">
                  <span>{a.name}</span>
                  <span className={cn(d.className)}>{d.relative}</span>
                  {a.weight !== null ? <span className="text-ink-3">{` · ${a.weight}%`}</span> : null}
                  <AiRuleChip rule={aiRule(a.ai)} />
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </div>
  );
}
