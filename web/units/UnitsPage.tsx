// The units page: the current units, where their marks stand, and the finished units.
import { useState } from 'react';
import { Pencil } from 'lucide-react';
import { Link, useNavigate } from 'react-router';
import { Button, EmptyState, IconButton, PageHeader, Skeleton, cn, unitTagClass } from '../ui';
import { paths } from '../shell/paths';
import { nextUpText } from '../shell/sidebar/navModel';
import { useHeldView } from '../notifications/digestStore';
import { gradeBand, gradeBandNames, unitFigure, unitsByFigure, wamByTerm } from '../study/assessments/marks';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { marksCardFigures, pastCredited } from './marksCard';
import { PastResultDialog, type PastResultTarget } from './PastResultDialog';
import { WhatIfCard } from './WhatIfCard';
import { ImportResultsDialog } from './ImportResultsDialog';
import { pastAverage } from '../study/assessments/marks';
import { editedMarksNote, numberText } from '../study/assessments/assessmentEdits';
import { useSlots } from '../shell/registry';
import { words } from '../platform/words';

export function UnitsPage() {
  const data = useZaz();
  return <UnitsView data={data} />;
}

export function UnitsView({ data }: { data: ZazValue }) {
  const sessions = useSlots();
  const navigate = useNavigate();
  const view = useHeldView(data.units, data.assessments);
  const syncing = data.live.state === 'syncing';

  if (syncing && data.units.length === 0)
    return (
      <div aria-busy="true" className="grid grid-cols-3 gap-4">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} className="h-40" />
        ))}
      </div>
    );

  const header = (
    <PageHeader
      title="Units"
      meta={data.units.length ? `${data.units.length} this semester` : undefined}
      actions={
        data.live.canvasConfigured ? (
          <Button variant="outline" disabled={syncing} onClick={() => void data.refresh()}>
            {syncing ? 'Refreshing' : 'Refresh from Canvas'}
          </Button>
        ) : undefined
      }
    />
  );

  if (data.units.length === 0) {
    return (
      <div className="flex flex-col gap-4">
        {header}
        {data.live.state === 'error' ? (
          <EmptyState
            title="Canvas sync failed"
            body={data.live.error ?? 'Retry, or check your token in Settings.'}
            action={<Button onClick={() => void data.refresh()}>Retry</Button>}
          />
        ) : (
          <section aria-label="Your units">
            <h2 className="type-section">Your units</h2>
            <EmptyState
              title="No units yet"
              body="Connect Canvas in Settings and your units appear here, each with what is next and where its mark stands."
              action={<Button onClick={() => navigate(paths.settings('connections'))}>Open settings</Button>}
            />
          </section>
        )}
        <FinishedUnits data={data} />
      </div>
    );
  }

  const figures = marksCardFigures(unitsByFigure(view.units, view.assessments), data.past);
  const editedNote = editedMarksNote(view.units);
  // The next item per unit comes from the class and deadline rules; without them the line is left out.
  const nextUp = sessions.nextUpByUnit?.(
    data.today,
    view.units.map((u) => u.code),
    view.assessments,
    data.timetable?.events ?? null,
  );
  const columns = view.units.length % 4 === 0 ? 'grid-cols-4' : 'grid-cols-3';

  return (
    <div data-slot="units-page" className="flex flex-col gap-6">
      {header}
      <div className={cn('grid gap-4', columns)}>
        {view.units.map((u) => {
          const f = unitFigure(u, view.assessments);
          return (
            <Link
              key={u.code}
              to={paths.unit(u.code)}
              aria-label={u.code}
              className="flex flex-col gap-1 rounded-lg border border-line p-3"
            >
              <span className={cn('rounded px-2 py-4 font-semibold', unitTagClass(data.unitTone[u.code]))}>
                {u.code}
              </span>
              <span>{u.name === u.code ? u.code : u.name}</span>
              {nextUp ? (
                <span className="text-sm">
                  {nextUpText(nextUp.get(u.code), data.today, sessions.sessionStreamOfTitle) ??
                    'Nothing coming up'}
                </span>
              ) : null}
              {f ? (
                <span className="num">
                  {f.value.toFixed(1)}{' '}
                  <span className="text-ink-3">{gradeBandNames[gradeBand(f.value)]}</span>
                </span>
              ) : null}
              <span className="text-sm text-ink-3">{f ? f.label : 'No marks yet'}</span>
            </Link>
          );
        })}
      </div>
      {figures.shown ? (
        <section aria-label="Marks" className="rounded-lg border border-line p-4">
          <PageHeader title="Marks" meta="6 credit points assumed per unit" />
          <dl className="grid grid-cols-3 gap-4">
            {(
              [
                ['This semester', figures.semester],
                ['Degree WAM', figures.degree],
                ['Finished units', figures.finished],
              ] as const
            ).map(([label, f]) => (
              <div key={label}>
                <dt className="text-sm text-ink-3">{label}</dt>
                <dd className="type-title num">{f.value}</dd>
                <dd className="text-sm text-ink-2">{f.sub}</dd>
              </div>
            ))}
          </dl>
          <p className="mt-3 text-sm text-ink-3">
            Worked out on {words.thisComputer} from what Canvas has released. Not an official result.
            {editedNote ? ` ${editedNote}` : ''}
          </p>
        </section>
      ) : null}
      <WhatIfCard units={view.units} assessments={view.assessments} />
      <FinishedUnits data={data} />
    </div>
  );
}

function FinishedUnits({ data }: { data: ZazValue }) {
  const [dialog, setDialog] = useState<PastResultTarget | null>(null);
  const [importing, setImporting] = useState(false);
  const groups = wamByTerm(
    data.past.flatMap((p) =>
      typeof p.mark === 'number' && typeof p.credit === 'number'
        ? [{ ...p, mark: p.mark, credit: p.credit }]
        : [],
    ),
  );
  const average = pastAverage(pastCredited(data.past));
  const add = (term?: string) => (
    <Button variant="outline" size="sm" onClick={() => setDialog({ past: null, term })}>
      Add
    </Button>
  );
  return (
    <section aria-label="Finished units" className="rounded-lg border border-line p-4">
      <PageHeader
        title="Finished units"
        meta={
          average
            ? `${average.value.toFixed(1)} WAM · ${numberText(average.credit)} credit points`
            : undefined
        }
        actions={
          <>
            <Button variant="outline" size="sm" onClick={() => setImporting(true)}>
              Import
            </Button>
            {add()}
          </>
        }
      />
      {groups.length === 0 ? (
        <EmptyState
          title="No finished units yet"
          body={`Paste your results from Quenby Student, or add a unit at a time. They stay on ${words.thisComputer} and are what a degree WAM is made of.`}
          action={<Button onClick={() => setImporting(true)}>Import results</Button>}
        />
      ) : (
        <>
          {groups.map((g) => (
            <div key={g.term} className="mt-3">
              <div className="flex items-center gap-2">
                <h3 className="text-sm font-semibold">
                  {g.term}{' '}
                  {g.wam ? <span className="text-ink-3">{`${g.wam.value.toFixed(1)} WAM`}</span> : null}
                </h3>
                <span className="ms-auto">{add(g.term)}</span>
              </div>
              <ul>
                {g.units.map((p) => (
                  <li
                    key={p.id}
                    className="grid grid-cols-[100px_1fr_60px_60px_40px_32px] items-center gap-2 text-sm"
                  >
                    <span>{p.code}</span>
                    <span>{p.name}</span>
                    <span>{`${p.credit} cp`}</span>
                    <span className="num">{p.mark}</span>
                    <span>{gradeBand(p.mark)}</span>
                    <IconButton
                      label={`Edit ${p.code}`}
                      onClick={() => setDialog({ past: data.past.find((x) => x.id === p.id) ?? null })}
                    >
                      <Pencil />
                    </IconButton>
                  </li>
                ))}
              </ul>
            </div>
          ))}
          <p className="mt-3 text-sm text-ink-3">
            Yours, kept on {words.thisComputer}. Level weighting 1, the University default.
          </p>
        </>
      )}
      <PastResultDialog target={dialog} onClose={() => setDialog(null)} data={data} />
      <ImportResultsDialog open={importing} onClose={() => setImporting(false)} data={data} />
    </section>
  );
}
