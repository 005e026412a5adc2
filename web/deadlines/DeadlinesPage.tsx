// The Deadlines page: every assessment of the semester as a list or a board of four status
// columns, with filters, the next thing due and a details drawer.
import { useMemo, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import {
  Button,
  ChipGroup,
  EmptyState,
  FilterChip,
  PageHeader,
  SearchField,
  Skeleton,
  unitTagClass,
  useMediaQuery,
  cn,
  type AssessmentStatus,
} from '../ui';
import { paths } from '../shell/paths';
import { useHasPage } from '../shell/registry';
import { useDeadlineRows } from './deadlineRowsHook';
import {
  assessmentKindPlurals,
  assessmentKinds,
  type AssessmentKind,
} from '../study/assessments/assessments';
import { heldMarkIds } from '../notifications/changeDigest';
import { digestActions, useChangeDigest } from '../notifications/digestStore';
import { gradeBand } from '../study/assessments/marks';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { CrossListQuestions } from './CrossListQuestions';
import { Board } from './Board';
import { DataGrid, type GridColumn } from '../ui/dataGrid';
import { DeadlineDialog } from './DeadlineDialog';
import { DeadlineDrawer, StatusSelect, fromTimetable } from './DeadlineDrawer';
import { EditAssessmentDialog } from './EditAssessmentDialog';
import { MarkDialog } from './MarkDialog';
import { hasTypedMark } from './deadlineForm';
import { NotForYou } from './NotForYou';
import { AssessmentAiChip, useAiRulesLive, useRuleOf } from '../study/assessments/aiRules';
import { isOpen, isSat, rowDueText, type DeadlineRow } from '../study/assessments/deadlineRows';
import {
  extraFilterCount,
  markText,
  matches,
  nextDue,
  rowsInOrder,
  startFilters,
  statusFilterLabels,
  statusToast,
  summaryLine,
  weightText,
  type Filters,
  type StatusFilter,
} from './rows';

/** The width from which the details drawer sits beside the list. */
export const dockedQuery = '(min-width: 1280px)';

export function DeadlinesPage() {
  const data = useZaz();
  const digest = useChangeDigest();
  const held = useMemo(() => heldMarkIds(digest, data.assessments), [digest, data.assessments]);
  return <DeadlinesView data={data} now={data.today} held={held} onReveal={digestActions.revealAssessment} />;
}

const noneHeld: ReadonlySet<string> = new Set();

type OpenForm = { kind: 'own' | 'platform' | 'mark'; id: string } | null;

function UnitChip({ code, data }: { code: string; data: ZazValue }) {
  return (
    <span className={cn('rounded px-1.5 py-0.5 text-xs font-semibold', unitTagClass(data.unitTone[code]))}>
      {code}
    </span>
  );
}

export function DeadlinesView({
  data,
  now,
  held = noneHeld,
  onReveal = () => {},
}: {
  data: ZazValue;
  now: Date;
  /** Assessments whose new mark the student has not opened yet. */
  held?: ReadonlySet<string>;
  onReveal?: (assessmentId: string) => void;
}) {
  const rows = useDeadlineRows(data);
  const policy = useAiRulesLive();
  const ruleOf = useRuleOf();
  const docked = useMediaQuery(dockedQuery);
  const [form, setForm] = useState<OpenForm>(null);
  const [view, setView] = useState<'list' | 'board'>('list');
  const [filters, setFilters] = useState<Filters>(startFilters);
  const [kindsOpen, setKindsOpen] = useState(false);
  const [adding, setAdding] = useState(false);
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const selected = params.get('id');
  const set = (patch: Partial<Filters>) => setFilters((f) => ({ ...f, ...patch }));
  const open = (row: DeadlineRow) => setParams({ id: row.id });
  const syncing = data.live.state === 'syncing';

  const shown = useMemo(
    () => rowsInOrder(rows, filters.status).filter((r) => matches(r, filters, now, view === 'list', ruleOf)),
    // The AI-allowed filter reads the live policy.
    [rows, filters, now, view, policy, ruleOf],
  );
  const anyMark = shown.some((r) => r.assessment.mark !== null || held.has(r.id));
  const selectedRow = selected ? (rows.find((r) => r.id === selected) ?? null) : null;
  const drawerDocked = docked && selectedRow !== null;
  const editRow = (row: DeadlineRow) =>
    setForm({ kind: row.assessment.manual ? 'own' : 'platform', id: row.id });
  const formRow = form ? (rows.find((r) => r.id === form.id) ?? null) : null;
  const next = useMemo(() => nextDue(rows, now), [rows, now]);
  const extra = extraFilterCount(filters, view);
  const unitCodes = useMemo(() => [...new Set(rows.map((r) => r.assessment.unit))].sort(), [rows]);

  const changeStatus = (row: DeadlineRow, status: AssessmentStatus) => {
    data.setStatus(row.id, status);
    data.toast(statusToast(row.assessment, status));
  };

  const columns: GridColumn<DeadlineRow>[] = [
    {
      key: 'unit',
      header: 'Unit',
      width: 80,
      cell: (r) => <UnitChip code={r.assessment.unit} data={data} />,
    },
    {
      key: 'name',
      header: 'Assessment',
      cell: (r) => {
        const a = r.assessment;
        const extraText = r.exam?.venue
          ? ` · ${r.exam.venue}`
          : a.manual
            ? ' · Added by you'
            : a.edited && Object.keys(a.edited).length > 0
              ? ' · Edited'
              : '';
        const note = a.manual && r.kind !== 'exam' && a.note ? ` · ${a.note}` : '';
        return (
          <span>
            {a.name}
            <span className="text-ink-3">{extraText + note}</span>
          </span>
        );
      },
    },
    { key: 'weight', header: 'Weight', width: 72, numeric: true, cell: (r) => weightText(r.assessment) },
    { key: 'ai', header: 'AI use', width: 150, cell: (r) => <AssessmentAiChip assessment={r.assessment} /> },
    ...(drawerDocked
      ? []
      : [
          {
            key: 'status',
            header: 'Status',
            width: 130,
            cell: (r: DeadlineRow) => {
              if (fromTimetable(r)) return isSat(r, now) ? 'Done' : null;
              return <StatusSelect row={r} now={now} data={data} label={`Status of ${r.assessment.name}`} />;
            },
          },
        ]),
    ...(anyMark
      ? [
          {
            key: 'mark',
            header: 'Mark',
            width: 80,
            numeric: true,
            cell: (r: DeadlineRow) => (
              <MarkCell row={r} held={held.has(r.id)} onEdit={() => setForm({ kind: 'mark', id: r.id })} />
            ),
          },
        ]
      : []),
    {
      key: 'due',
      header: 'Due',
      width: 140,
      cell: (r) => {
        const d = rowDueText(r, now);
        return <span className={d.className}>{d.text}</span>;
      },
    },
  ];

  const summaryText = useMemo(
    () => summaryLine(rows, shown.length, filters, now),
    [rows, shown.length, filters, now],
  );
  const summary = syncing ? '' : summaryText;

  let content;
  if (rows.length === 0) {
    content = syncing ? (
      <div aria-busy="true" className="flex flex-col gap-2">
        {Array.from({ length: 6 }, (_, i) => (
          <Skeleton key={i} className="h-[50px]" />
        ))}
      </div>
    ) : data.live.state === 'error' ? (
      <EmptyState
        title="Canvas did not sync"
        body="So there is nothing to show yet. Retry from the sync line at the top, or check your token in Settings."
      />
    ) : data.live.canvasConfigured ? (
      <EmptyState
        title="Nothing listed yet"
        body="Assessments show here as your units publish them on Canvas. Add anything Canvas does not list."
      />
    ) : (
      <EmptyState
        title="Your deadlines show here"
        body="Connect Canvas to bring in every assessment with its weight and due date, or add one yourself."
        action={
          <Button variant="outline" onClick={() => navigate(paths.settings('connections'))}>
            Open settings
          </Button>
        }
      />
    );
  } else if (view === 'board') {
    content = <Board rows={shown} data={data} now={now} held={held} onOpen={open} onMove={changeStatus} />;
  } else {
    const empty =
      rows.some((r) => isOpen(r, now)) || filters.status !== 'open' || !isStartFiltersButStatus(filters) ? (
        <EmptyState
          title="Nothing matches these filters"
          body="Widen the unit, type or status above, or clear them."
          action={
            <Button variant="outline" onClick={() => setFilters(startFilters)}>
              Clear filters
            </Button>
          }
        />
      ) : (
        <EmptyState
          title="Nothing left to do"
          body="Everything this semester is handed in. Done shows what you have submitted."
        />
      );
    content = (
      <DataGrid
        label="Deadlines"
        columns={columns}
        rows={shown}
        rowKey={(r) => r.id}
        onOpen={open}
        selectedKey={selected}
        empty={empty}
      />
    );
  }

  const drawer = selectedRow ? (
    <DeadlineDrawer
      key={selectedRow.id}
      row={selectedRow}
      data={data}
      now={now}
      held={held.has(selectedRow.id)}
      docked={docked}
      onClose={() => setParams({})}
      onEdit={() => editRow(selectedRow)}
      onMark={() => setForm({ kind: 'mark', id: selectedRow.id })}
      onReveal={() => onReveal(selectedRow.id)}
    />
  ) : null;

  return (
    <div data-slot="deadlines-page" className="flex flex-col gap-4">
      <PageHeader
        title="Deadlines"
        meta={summary || undefined}
        actions={
          <Button variant="outline" onClick={() => setAdding(true)}>
            Add a deadline
          </Button>
        }
      />
      {next ? <NextDue row={next} data={data} now={now} onMove={changeStatus} /> : null}
      <CrossListQuestions data={data} />
      {rows.length > 0 ? (
        <div className="flex flex-wrap items-center gap-3">
          <div role="tablist" aria-label="Deadlines view" className="flex gap-1">
            {(['list', 'board'] as const).map((v) => (
              <button
                key={v}
                role="tab"
                type="button"
                aria-selected={view === v}
                onClick={() => setView(v)}
                className="px-2 py-1 text-sm aria-selected:font-semibold"
              >
                {v === 'list' ? 'List' : 'Board'}
              </button>
            ))}
          </div>
          <SearchField
            label="Search assessments"
            placeholder="Search"
            value={filters.query}
            onChange={(query) => set({ query })}
            onClear={() => set({ query: '' })}
          />
        </div>
      ) : null}
      {rows.length > 0 ? (
        <ChipGroup label="Filter deadlines">
          {unitCodes.length >= 2 ? (
            <select
              aria-label="Unit"
              value={filters.unit ?? ''}
              onChange={(e) => set({ unit: e.target.value || null })}
              className="rounded-md border border-line-2 px-2 text-sm"
            >
              <option value="">All units</option>
              {unitCodes.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          ) : null}
          <FilterChip on={filters.next7} onClick={() => set({ next7: !filters.next7 })}>
            Next 7 days
          </FilterChip>
          <FilterChip on={filters.aiAllowed} onClick={() => set({ aiAllowed: !filters.aiAllowed })}>
            AI allowed
          </FilterChip>
          <FilterChip
            on={filters.kinds.length === 1 && filters.kinds[0] === 'exam'}
            onClick={() =>
              set({
                kinds: filters.kinds.length === 1 && filters.kinds[0] === 'exam' ? assessmentKinds : ['exam'],
              })
            }
          >
            Exams
          </FilterChip>
          {view === 'list' ? (
            <FilterChip
              on={filters.status === 'done'}
              onClick={() => set({ status: filters.status === 'done' ? 'open' : 'done' })}
            >
              Done
            </FilterChip>
          ) : null}
          <FilterChip on={kindsOpen} onClick={() => setKindsOpen((o) => !o)} aria-expanded={kindsOpen}>
            Filters{extra > 0 ? ` ${extra}` : ''}
          </FilterChip>
        </ChipGroup>
      ) : null}
      {kindsOpen && rows.length > 0 ? (
        <div className="flex flex-wrap gap-4">
          <ChipGroup label="Assessment type">
            <span className="text-sm text-ink-3">Type</span>
            {assessmentKinds.map((k) => (
              <FilterChip
                key={k}
                on={filters.kinds.includes(k)}
                onClick={() => set({ kinds: toggleKind(filters.kinds, k) })}
              >
                {assessmentKindPlurals[k]}
              </FilterChip>
            ))}
          </ChipGroup>
          {view === 'list' ? (
            <ChipGroup label="Status">
              <span className="text-sm text-ink-3">Status</span>
              {(Object.keys(statusFilterLabels) as StatusFilter[]).map((s) => (
                <FilterChip key={s} on={filters.status === s} onClick={() => set({ status: s })}>
                  {statusFilterLabels[s]}
                </FilterChip>
              ))}
            </ChipGroup>
          ) : null}
        </div>
      ) : null}
      {drawerDocked ? (
        <div className="flex items-start gap-4">
          <div className="min-w-0 flex-1">{content}</div>
          {drawer}
        </div>
      ) : (
        <>
          {content}
          {drawer}
        </>
      )}
      <NotForYou data={data} now={now} />
      <DeadlineDialog open={adding} onOpenChange={setAdding} data={data} />
      {form && formRow && form.kind === 'own' ? (
        <DeadlineDialog
          key={formRow.id}
          open
          onOpenChange={(o) => (o ? null : setForm(null))}
          data={data}
          editing={formRow.assessment}
        />
      ) : null}
      {form && formRow && form.kind === 'platform' ? (
        <EditAssessmentDialog
          key={formRow.id}
          assessment={formRow.assessment}
          onClose={() => setForm(null)}
          data={data}
          now={now}
          dateLocked={!!formRow.datedBySitting}
          markHeld={held.has(formRow.id)}
        />
      ) : null}
      {form && formRow && form.kind === 'mark' ? (
        <MarkDialog
          key={formRow.id}
          assessment={formRow.assessment}
          onClose={() => setForm(null)}
          data={data}
          now={now}
        />
      ) : null}
    </div>
  );
}

function isStartFiltersButStatus(f: Filters) {
  return (
    f.unit === null &&
    !f.next7 &&
    !f.aiAllowed &&
    f.kinds.length === assessmentKinds.length &&
    f.query.trim() === ''
  );
}

function toggleKind(kinds: readonly AssessmentKind[], k: AssessmentKind): AssessmentKind[] {
  return kinds.includes(k)
    ? kinds.filter((x) => x !== k)
    : assessmentKinds.filter((x) => x === k || kinds.includes(x));
}

function NextDue({
  row,
  data,
  now,
  onMove,
}: {
  row: DeadlineRow;
  data: ZazValue;
  now: Date;
  onMove: (r: DeadlineRow, s: AssessmentStatus) => void;
}) {
  const navigate = useNavigate();
  const hasPage = useHasPage();
  const a = row.assessment;
  const due = row.due ? rowDueText(row, now) : { text: 'no due date', className: 'text-ink-3' };
  const doing = a.status === 'doing';
  return (
    <section
      aria-label="Next due"
      className="flex flex-wrap items-center gap-3 rounded-lg border border-line p-3"
    >
      <span className="text-sm text-ink-3">Next due</span>
      <span className={due.className}>{due.text}</span>
      <span className="font-semibold">{a.name}</span>
      <UnitChip code={a.unit} data={data} />
      <span>{weightText(a)}</span>
      <AssessmentAiChip assessment={a} />
      <Button
        size="sm"
        className="ms-auto"
        onClick={() => {
          // The assessment's own page once it is built; the unit's assessments until then.
          const own = paths.unitAssessments(a.unit, a.id);
          if (!doing) onMove(row, 'doing');
          navigate(hasPage(own) ? own : paths.unitAssessments(a.unit));
        }}
      >
        {doing ? 'Continue' : 'Start'}
      </Button>
    </section>
  );
}

function MarkCell({ row, held, onEdit }: { row: DeadlineRow; held: boolean; onEdit: () => void }) {
  const a = row.assessment;
  const m = a.mark;
  const button = fromTimetable(row) ? null : (
    <button
      type="button"
      onClick={(e) => {
        e.stopPropagation();
        onEdit();
      }}
      onKeyDown={(e) => e.stopPropagation()}
      className="text-xs text-action opacity-0 group-hover/mark:opacity-100 focus-visible:opacity-100"
    >
      {m === null ? 'Add mark' : 'Edit mark'}
    </button>
  );
  return (
    <span className="group/mark flex items-center justify-end gap-2">
      {held ? (
        <span>New mark</span>
      ) : typeof m === 'number' ? (
        <span title={hasTypedMark(a) ? 'You typed this one in' : undefined}>
          {markText(m)} <span className="text-ink-3">{gradeBand(m)}</span>
        </span>
      ) : m !== null ? (
        <span>{m}</span>
      ) : null}
      {held ? null : button}
    </span>
  );
}
