// One assessment of a unit in detail: its due, weight, mark, extension window and workspace, what
// the student edited, and the actions to start or open its workspace and to edit it.
import { useState } from 'react';
import { Link } from 'react-router';
import { BusyButton, Button, DrawerHeader, buttonVariants } from '../ui';
import { paths } from '../shell/paths';
import { type UnitWorkspace } from '../shell/contracts/workspaces';
import { AssessmentAiChip } from '../study/assessments/aiRules';
import { workspaceNotMadeText } from '../deadlines/workspaceCache';
import { shortDate, timeHHMM } from '../study/terms/dates';
import { assessmentKind, assessmentKindLabels, type Assessment } from '../study/assessments/assessments';
import { editedFieldsText, numberText } from '../study/assessments/assessmentEdits';
import { extensionWindow } from '../study/assessments/extensions';
import { useSlot } from '../shell/registry';

const extensionRefusals = {
  exam: 'Not for exams',
  group: 'Not for group work',
  'no-due-date': 'No due date yet',
} as const;

const dayAndTime = (d: Date) => `${shortDate(d)}, ${timeHHMM(d)}`;

export function drawerRows(
  a: Assessment,
  { held, workspace }: { held: boolean; workspace: UnitWorkspace | null },
): [string, string][] {
  const due = a.due ? new Date(a.due) : null;
  const kind = assessmentKind(a);
  const window = extensionWindow(a.due, kind, !!a.groupWork);
  return [
    ['Due', due ? dayAndTime(due) : (a.dueText ?? 'No date')],
    [
      'Weight',
      a.excluded
        ? 'Does not count'
        : a.weight === null
          ? 'Not on Canvas'
          : `${numberText(a.weight)}% of ${a.unit}`,
    ],
    [
      'Mark',
      held
        ? 'New mark'
        : typeof a.mark === 'number'
          ? numberText(a.mark)
          : typeof a.mark === 'string' && a.mark.trim()
            ? a.mark
            : 'Not marked',
    ],
    [
      'Simple extension',
      window.eligible && window.opensAt && window.closesAt
        ? `${dayAndTime(window.opensAt)} to ${dayAndTime(window.closesAt)}`
        : (extensionRefusals[window.code as keyof typeof extensionRefusals] ?? window.reason),
    ],
    ['Workspace', workspace ? workspace.path : 'Not started'],
  ];
}

export function UnitAssessmentDrawer({
  assessment: a,
  held,
  workspace,
  onReveal,
  onStarted,
  onClose,
  toast,
}: {
  assessment: Assessment;
  held: boolean;
  workspace: UnitWorkspace | null;
  onReveal: () => void;
  onStarted: (w: UnitWorkspace) => void;
  onClose: () => void;
  toast: (text: string) => void;
}) {
  const [starting, setStarting] = useState(false);
  const edited = editedFieldsText(a);
  const start = useSlot('startWorkspace');
  const begin = async () => {
    if (!start) return;
    setStarting(true);
    try {
      onStarted(await start({ id: a.id, unit: a.unit, name: a.name }));
    } catch (e) {
      toast(workspaceNotMadeText(e));
    } finally {
      setStarting(false);
    }
  };
  return (
    <aside
      aria-label="Assessment details"
      className="fixed top-12 right-0 bottom-0 z-40 w-[400px] max-w-full overflow-auto border-l border-line bg-surface p-4 shadow-sheet"
    >
      <DrawerHeader
        meta={['Assessment details', `${a.unit} · ${assessmentKindLabels[assessmentKind(a)]}`]}
        title={a.name}
        onClose={onClose}
      />
      <dl className="mt-4 grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 text-sm">
        {drawerRows(a, { held, workspace }).map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-ink-3">{label}</dt>
            <dd>
              {value}
              {label === 'Mark' && held ? (
                <Button variant="text" size="sm" className="ms-2" onClick={onReveal}>
                  Open to see
                </Button>
              ) : null}
            </dd>
          </div>
        ))}
      </dl>
      {edited ? (
        <p className="mt-3 text-sm text-ink-2">{`${edited} Edit it to see what Canvas says.`}</p>
      ) : null}
      <div className="mt-3 flex items-center gap-2 text-sm">
        <span className="text-ink-3">AI use</span>
        <AssessmentAiChip assessment={a} />
      </div>
      <div className="mt-4 flex gap-2">
        {workspace ? (
          <Link
            to={paths.unitAssessments(a.unit, workspace.path)}
            className={buttonVariants({ variant: 'default' })}
          >
            Open workspace
          </Link>
        ) : start ? (
          <BusyButton busy={starting} busyLabel="Starting" onClick={() => void begin()}>
            Start workspace
          </BusyButton>
        ) : null}
        <Link to={paths.deadlines(a.id)} className={buttonVariants({ variant: 'outline' })}>
          Edit
        </Link>
      </div>
    </aside>
  );
}
