// The details drawer of a deadline: its facts, the workspace and rubric, the AI-use rule with the
// log and statement, and the dates to know when something goes wrong.
import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { isDesktopApp } from '../bridge';
import {
  AiRuleChip,
  Button,
  DrawerHeader,
  cn,
  statusLabels,
  statusOrder,
  type AiRule,
  type AssessmentStatus,
} from '../ui';
import { copyText } from '../lib/clipboard';
import { paths } from '../shell/paths';
import { editedFieldsText } from '../study/assessments/assessmentEdits';
import { assessmentKindLabels, type Assessment } from '../study/assessments/assessments';
import { plural } from '../lib/text';
import { shortDate, timeHHMM } from '../study/terms/dates';
import { extensionSentences, extensionTimeline, timelineLegend } from '../study/assessments/extensions';
import type { ZazValue } from '../study/data/ZazProvider';
import { messageOf } from '../lib/errorText';
import type { AiUseEntry } from '../shell/contracts/aiUse';
import type { UnitWorkspace } from '../shell/contracts/workspaces';
import { useHasPage, useSlots } from '../shell/registry';
import { forgetWorkspaces, unitWorkspaces, workspaceNotMadeText } from './workspaceCache';
import { aiRule, aiRuleExplanations } from '../study/assessments/aiRules';
import { isSat, shownStatus, type DeadlineRow } from '../study/assessments/deadlineRows';
import { markText, statusFace, statusToast } from './rows';

/** Whether the row's date and status come from the exam timetable. */
export const fromTimetable = (row: DeadlineRow) => row.source === 'exam' || row.exam?.source === 'timetable';

export function StatusSelect({
  row,
  now,
  data,
  label,
}: {
  row: DeadlineRow;
  now: Date;
  data: Pick<ZazValue, 'setStatus' | 'toast'>;
  label: string;
}) {
  const shown = shownStatus(row, now);
  return (
    <select
      aria-label={label}
      value={shown}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => e.stopPropagation()}
      onChange={(e) => {
        const status = e.target.value as AssessmentStatus;
        data.setStatus(row.id, status);
        data.toast(statusToast(row.assessment, status));
      }}
      className="bg-transparent text-sm"
    >
      {statusOrder.map((s) => (
        <option key={s} value={s}>
          {s === shown ? statusFace(row, now) : statusLabels[s]}
        </option>
      ))}
    </select>
  );
}

type WorkspaceState =
  { state: 'off' } | { state: 'loading' } | { state: 'ready'; workspace: UnitWorkspace | null };

function useWorkspace(a: Assessment, bump: number): WorkspaceState {
  const { listWorkspaces } = useSlots();
  const [state, setState] = useState<WorkspaceState>(() =>
    listWorkspaces ? { state: 'loading' } : { state: 'off' },
  );
  useEffect(() => {
    const list = unitWorkspaces(listWorkspaces, a.unit);
    if (!list) {
      setState({ state: 'off' });
      return;
    }
    let gone = false;
    setState({ state: 'loading' });
    list.then(
      (all) => {
        if (!gone) setState({ state: 'ready', workspace: all.find((w) => w.assessmentId === a.id) ?? null });
      },
      () => {
        if (!gone) setState({ state: 'ready', workspace: null });
      },
    );
    return () => {
      gone = true;
    };
  }, [a.id, a.unit, bump, listWorkspaces]);
  return state;
}

type PlatformRubric = 'checking' | { criteria: number } | 'none' | 'failed';

/** The platform's rubric of a platform assessment ("<course>:<assignment>"), when it is asked for. */
function usePlatformRubric(a: Assessment, wanted: boolean): PlatformRubric | null {
  const [state, setState] = useState<PlatformRubric | null>(null);
  const read = useSlots().canvasRubric;
  useEffect(() => {
    const [course, assignment] = a.id.split(':');
    if (!wanted || !read || !course || !assignment) {
      setState(null);
      return;
    }
    let gone = false;
    setState('checking');
    read(course, assignment, a.unit).then(
      (r) => {
        if (!gone) setState(r && r.criteria.length > 0 ? { criteria: r.criteria.length } : 'none');
      },
      () => {
        if (!gone) setState('failed');
      },
    );
    return () => {
      gone = true;
    };
  }, [a.id, a.unit, wanted, read]);
  return state;
}

/** The "Rubric" fact, or null when nothing can be said about it. */
export function rubricText(
  a: Assessment,
  workspace: WorkspaceState,
  platform: PlatformRubric | null,
  desktop: boolean,
): string | null {
  if (a.manual) return 'None, you added this one';
  if (workspace.state === 'ready' && workspace.workspace?.hasRubric) return 'In your workspace';
  if (!desktop) return 'Not read yet';
  if (platform === null) return null;
  if (platform === 'checking') return 'Checking Canvas';
  if (platform === 'none') return 'None on Canvas yet';
  if (platform === 'failed') return 'Could not read it from Canvas';
  return `${plural(platform.criteria, 'criterion', 'criteria')} · from Canvas`;
}

const noPolicy = () => null;
const ownRule = (a: { ai: string }) => aiRule(a.ai);

export interface DrawerProps {
  row: DeadlineRow;
  data: ZazValue;
  now: Date;
  held: boolean;
  docked: boolean;
  onClose: () => void;
  onEdit: () => void;
  onMark: () => void;
  /** Shows a held mark. */
  onReveal: () => void;
}

export function DeadlineDrawer({
  row,
  data,
  now,
  held,
  docked,
  onClose,
  onEdit,
  onMark,
  onReveal,
}: DrawerProps) {
  const navigate = useNavigate();
  const hasPage = useHasPage();
  const { startWorkspace: start, checkAgainstRubric } = useSlots();
  const a = row.assessment;
  const exam = row.kind === 'exam';
  const timetable = fromTimetable(row);
  const [bump, setBump] = useState(0);
  const [starting, setStarting] = useState(false);
  const workspace = useWorkspace(a, bump);
  const ws = workspace.state === 'ready' ? workspace.workspace : null;
  const desktop = isDesktopApp();
  const wantsPlatform = !exam && !a.manual && desktop && workspace.state !== 'loading' && !ws?.hasRubric;
  const platformRubric = usePlatformRubric(a, wantsPlatform);
  const rubric = exam ? null : rubricText(a, workspace, platformRubric, desktop);

  const meta = [
    a.unit,
    timetable ? 'Exam timetable' : assessmentKindLabels[row.kind],
    a.groupWork ? 'Group work' : null,
    a.manual ? 'Added by you' : null,
  ]
    .filter(Boolean)
    .join(' · ');
  const when = row.due ? `${shortDate(row.due)}, ${timeHHMM(row.due)}` : exam ? 'Not out yet' : 'No due date';
  const weight = a.excluded
    ? 'Does not count'
    : a.hurdle
      ? 'Hurdle'
      : a.weight === null
        ? 'Not stated'
        : `${a.weight}%`;
  const edited = editedFieldsText(a);

  const hide = () => {
    data.setNotForMe(a.id, true);
    onClose();
    data.toast(`${a.unit} ${a.name} is hidden. It's under Not for you on Deadlines.`);
  };
  const startWorkspace = async () => {
    if (!start) return;
    setStarting(true);
    try {
      const made = await start({ id: a.id, unit: a.unit, name: a.name });
      forgetWorkspaces(a.unit);
      setBump((b) => b + 1);
      navigate(paths.unitAssessments(a.unit, made.path));
    } catch (e) {
      data.toast(workspaceNotMadeText(e));
    } finally {
      setStarting(false);
    }
  };

  const facts: [string, ReactNode][] = [
    [exam ? 'When' : 'Due', when],
    ['Weight', weight],
  ];
  if (!exam && a.note) facts.push(['Note', a.note]);
  if (row.exam?.venue) facts.push(['Venue', row.exam.venue]);
  if (row.exam?.seat) facts.push(['Seat', row.exam.seat]);
  if (exam) {
    if (isSat(row, now)) facts.push(['Status', a.status === 'marked' ? 'Marked' : 'Done']);
  } else {
    if (rubric) facts.push(['Rubric', rubric]);
    facts.push(['Status', <StatusSelect key="s" row={row} now={now} data={data} label="Status" />]);
  }
  if (!timetable) {
    facts.push([
      'Mark',
      held ? (
        <span className="flex items-center gap-2">
          New mark
          <Button size="sm" variant="outline" onClick={onReveal}>
            Open to see
          </Button>
        </span>
      ) : (
        <span className="flex items-center gap-2">
          {a.mark === null ? 'None yet' : markText(a.mark)}
          <Button size="sm" variant="outline" onClick={onMark}>
            {a.mark === null ? 'Add mark' : 'Edit mark'}
          </Button>
        </span>
      ),
    ]);
  }

  return (
    <aside
      aria-label="Deadline details"
      data-docked={docked ? '' : undefined}
      className={cn(
        'flex flex-col gap-5 overflow-auto bg-surface p-4',
        docked
          ? 'sticky top-4 max-h-[calc(100vh-2rem)] w-[380px] shrink-0 rounded-lg border border-line'
          : 'fixed top-12 right-0 bottom-0 z-40 w-[400px] max-w-full border-l border-line shadow-sheet',
      )}
    >
      <DrawerHeader meta={[meta]} title={a.name} onClose={onClose} />
      <div className="flex flex-wrap gap-2">
        {exam ? (
          <>
            {hasPage(paths.revise(a.unit)) ? (
              <Button size="sm" onClick={() => navigate(paths.revise(a.unit))}>
                Plan revision
              </Button>
            ) : null}
            {timetable ? null : (
              <Button size="sm" variant="outline" onClick={onEdit}>
                Edit
              </Button>
            )}
          </>
        ) : (
          <>
            {ws ? (
              <Button size="sm" onClick={() => navigate(paths.unitAssessments(a.unit, ws.path))}>
                Open workspace
              </Button>
            ) : workspace.state === 'ready' && start ? (
              <Button size="sm" disabled={starting} onClick={() => void startWorkspace()}>
                {starting ? 'Starting' : 'Start workspace'}
              </Button>
            ) : null}
            {ws && checkAgainstRubric ? (
              <Button
                size="sm"
                variant="outline"
                onClick={() =>
                  checkAgainstRubric({
                    assessmentId: a.id,
                    unit: a.unit,
                    name: a.name,
                    workspace: ws.path,
                  })
                }
              >
                Check against rubric
              </Button>
            ) : null}
            <Button size="sm" variant="outline" onClick={onEdit}>
              Edit
            </Button>
          </>
        )}
        {a.manual ? null : (
          <Button size="sm" variant="ghost" onClick={hide}>
            Not for me
          </Button>
        )}
      </div>
      <div>
        <dl className="grid grid-cols-[auto_1fr] items-center gap-x-4 gap-y-2 text-sm">
          {facts.map(([label, value]) => (
            <div key={label} className="contents">
              <dt className="text-ink-3">{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
        {edited ? (
          <p className="mt-2 text-sm text-ink-2">{`${edited} Edit it to see what Canvas says.`}</p>
        ) : null}
      </div>
      <AiUseSection a={a} workspace={ws} />
      <ExtensionSection row={row} now={now} />
    </aside>
  );
}

const ruleChoices: [Exclude<AiRule, 'unknown'>, string][] = [
  ['not-allowed', 'No AI'],
  ['limited', 'Limited'],
  ['allowed-acknowledge', 'Acknowledge'],
  ['allowed', 'Allowed'],
];

const nothingLogged =
  'Nothing is logged for this task yet, so there is nothing to acknowledge. Each AI request you make for it is logged as you go.';

const fileName = (path: string) => path.split('/').pop() ?? path;

/** The line about where the statement went. */
export function statementSavedText(
  file: { path: string; how: 'written' | 'updated' | 'beside' } | null,
  hasWorkspace: boolean,
): string {
  if (!hasWorkspace) return 'Start a workspace to keep a copy beside your work.';
  if (!file) return '';
  const name = fileName(file.path);
  if (file.how === 'written') return `Saved as ${name} in your workspace, with the record of each use.`;
  if (file.how === 'updated')
    return `Updated ${name} in your workspace. Anything you wrote outside Lumora's part is kept.`;
  return `Your ai-statement.md has your own changes, so this one is saved beside it as ${name}.`;
}

interface Statement {
  text: string;
  note: string;
}

function AiUseSection({ a, workspace }: { a: Assessment; workspace: UnitWorkspace | null }) {
  const aiUse = useSlots();
  const rule = (aiUse.useAiRuleOf ?? ownRule)(a);
  const noAi = (aiUse.useAiPolicy ?? noPolicy)()?.noAi ?? aiUse.isNoAiMode?.() ?? false;
  const [changing, setChanging] = useState(false);
  const [entries, setEntries] = useState<readonly AiUseEntry[] | null>(null);
  const [busy, setBusy] = useState(false);
  const [statement, setStatement] = useState<Statement | null>(null);
  const target = { id: a.id, name: a.name, unit: a.unit, workspaceDir: workspace?.path ?? null };

  const read = aiUse.readAiUseLog;
  useEffect(() => {
    if (!read) return;
    let gone = false;
    read({ id: a.id, name: a.name, unit: a.unit, workspaceDir: workspace?.path ?? null }).then(
      (list) => !gone && setEntries(list),
      () => !gone && setEntries([]),
    );
    return () => {
      gone = true;
    };
  }, [a.id, a.name, a.unit, workspace?.path, read]);

  const canSet = !!aiUse.setAiRule;
  const choosing = canSet && (rule === 'unknown' || changing);
  const count = entries?.length ?? 0;
  const canWrite = !!aiUse.readAiUseLog && !!aiUse.aiStatementText;
  const showWrite = canWrite && (count > 0 || (!noAi && rule !== 'not-allowed' && rule !== 'unknown'));

  const write = async () => {
    setBusy(true);
    try {
      const list = await aiUse.readAiUseLog!(target);
      setEntries(list);
      if (list.length === 0) {
        setStatement({ text: '', note: nothingLogged });
        return;
      }
      const text = aiUse.aiStatementText!(a, list, false);
      const copied = (await copyText(text)) ? 'Copied.' : 'Select the statement to copy it.';
      let saved: string;
      try {
        const file =
          workspace && aiUse.writeAiStatement ? await aiUse.writeAiStatement(workspace.path, a, list) : null;
        saved = statementSavedText(file, !!workspace);
      } catch (e) {
        saved = `The statement was not saved in your workspace: ${messageOf(e)}`;
      }
      setStatement({ text, note: [copied, saved].filter(Boolean).join(' ') });
    } catch (e) {
      setStatement({ text: '', note: `Your AI-use log could not be read: ${messageOf(e)}` });
    } finally {
      setBusy(false);
    }
  };

  return (
    <section aria-label="AI use" className="flex flex-col gap-2 text-sm">
      <h3 className="font-semibold">AI use</h3>
      <div className="flex items-center gap-2">
        <AiRuleChip rule={rule} />
        {canSet && rule !== 'unknown' ? (
          <Button size="sm" variant="link" onClick={() => setChanging((c) => !c)}>
            {changing ? 'Cancel' : 'Change'}
          </Button>
        ) : null}
      </div>
      <p>{aiRuleExplanations[rule]}</p>
      {choosing ? (
        <fieldset className="flex flex-col gap-1">
          <legend className="text-ink-3">The rule in your unit outline</legend>
          <div role="radiogroup" aria-label="AI rule for this assessment" className="flex flex-wrap gap-1">
            {ruleChoices.map(([value, label]) => (
              <label key={value} className="flex items-center gap-1 rounded-md border border-line px-2 py-1">
                <input
                  type="radio"
                  name={`ai-rule-${a.id}`}
                  checked={rule === value}
                  onChange={() => {
                    if (aiUse.setAiRule!(a.id, value)) setChanging(false);
                  }}
                />
                {label}
              </label>
            ))}
          </div>
        </fieldset>
      ) : null}
      {count > 0 ? <p>{`Your AI-use log has ${plural(count, 'entry', 'entries')} for this task.`}</p> : null}
      {showWrite ? (
        <div>
          <Button size="sm" variant="outline" disabled={busy} onClick={() => void write()}>
            {busy ? 'Writing' : 'Write my AI statement'}
          </Button>
        </div>
      ) : null}
      {statement?.text ? (
        <blockquote className="border-l-2 border-line-2 ps-3 text-ink-2 select-text">
          {statement.text}
        </blockquote>
      ) : null}
      {statement?.note ? <p role="status">{statement.note}</p> : null}
    </section>
  );
}

// A window day is hatched, the due day and special days are filled in two chart colours, today is outlined.
const dayLooks: Record<string, string> = {
  'Extension window': 'bg-[repeating-linear-gradient(45deg,var(--color-chart-4)_0_2px,transparent_2px_5px)]',
  Due: 'bg-chart-1 text-surface',
  'Special consideration': 'bg-chart-5 text-surface',
  Today: 'outline-2 outline-offset-[-2px] outline-ink',
};

function ExtensionSection({ row, now }: { row: DeadlineRow; now: Date }) {
  const timeline = row.due ? extensionTimeline(row.due, row.kind, !!row.assessment.groupWork, now) : null;
  return (
    <section aria-label="If something goes wrong" className="flex flex-col gap-2 text-sm">
      <h3 className="font-semibold">If something goes wrong</h3>
      {timeline ? (
        <>
          {(() => {
            const s = extensionSentences(timeline, now);
            return (
              <>
                <p>{s.extension}</p>
                <p>{s.special}</p>
              </>
            );
          })()}
          <ol aria-label="Days" className="flex flex-wrap gap-0.5">
            {timeline.days.map((d) => (
              <li
                key={d.date.getTime()}
                title={shortDate(d.date)}
                data-window={d.window ? '' : undefined}
                data-due={d.due ? '' : undefined}
                data-special={d.special ? '' : undefined}
                data-today={d.today ? '' : undefined}
                className={cn(
                  'flex size-7 items-center justify-center rounded text-xs text-ink-2',
                  d.window && dayLooks['Extension window'],
                  d.due && dayLooks.Due,
                  d.special && dayLooks['Special consideration'],
                  d.today && dayLooks.Today,
                )}
              >
                {d.date.getDate()}
              </li>
            ))}
          </ol>
          <ul aria-label="Legend" className="flex flex-wrap gap-3 text-xs text-ink-3">
            {timelineLegend(timeline).map((l) => (
              <li key={l} className="flex items-center gap-1.5">
                <span aria-hidden="true" className={cn('inline-block size-3 rounded-sm', dayLooks[l])} />
                {l}
              </li>
            ))}
          </ul>
        </>
      ) : (
        <p>
          There is no date yet, so there is nothing to work out. The extension and special consideration dates
          show here once there is one.
        </p>
      )}
    </section>
  );
}
