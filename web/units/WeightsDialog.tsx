// Setting what each of a unit's assessments is worth. The weights are the student's own edits:
// an empty field means the platform's weight, and a sync never undoes them.
import { useEffect, useState } from 'react';
import { Button, FieldInput, cn } from '../ui';
import { SheetDialog } from '../ui/sheetDialog';
import { shortDate } from '../study/terms/dates';
import type { Assessment } from '../study/assessments/assessments';
import {
  canvasValues,
  fieldEditNote,
  numberText,
  weightInput,
  weightOverrides,
  weightSummary,
} from '../study/assessments/assessmentEdits';
import type { ZazValue } from '../study/data/ZazProvider';
import { words } from '../platform/words';

export const byDueThenName = (a: Assessment, b: Assessment) => {
  const x = a.due ? Date.parse(a.due) : Infinity;
  const y = b.due ? Date.parse(b.due) : Infinity;
  return x !== y ? x - y : a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
};

const fieldOf = (a: Assessment) => (a.weight === null ? '' : numberText(a.weight));

/** What the entered weights add up to, as the status line says it. */
export function weightsStatus(rows: readonly Assessment[], inputs: Readonly<Record<string, string>>) {
  const entered = rows.map((a) => {
    const w = weightInput(a, inputs[a.id] ?? '');
    return { ...a, weight: w === undefined ? a.weight : w };
  });
  const summary = weightSummary(entered);
  return {
    total: summary.total,
    line: summary.warning ?? `Weights add to ${numberText(summary.total)}%.`,
  };
}

export function WeightsDialog({
  code,
  data,
  open,
  onOpenChange,
}: {
  code: string;
  data: Pick<ZazValue, 'assessments' | 'today' | 'overrideAssessments' | 'toast'>;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const rows = data.assessments.filter((a) => a.unit === code).sort(byDueThenName);
  const [inputs, setInputs] = useState<Record<string, string>>({});
  useEffect(() => {
    if (open) setInputs(Object.fromEntries(rows.map((a) => [a.id, fieldOf(a)])));
    // Filled once on opening: a sync while it is open does not overwrite what is typed.
  }, [open]);
  const invalid = new Set(
    rows.filter((a) => !a.excluded && weightInput(a, inputs[a.id] ?? '') === undefined).map((a) => a.id),
  );
  const yours = rows.filter((a) => a.edited?.weight && (inputs[a.id] ?? '').trim() !== '');
  const status = weightsStatus(rows, inputs);

  const save = () => {
    const editable = rows.filter((a) => !a.excluded);
    const patches = weightOverrides(editable, inputs);
    if (Object.keys(patches).length === 0) data.toast(`${code}: weights unchanged`);
    else {
      data.overrideAssessments(patches);
      data.toast(`${code}: weights saved`);
    }
    onOpenChange(false);
  };

  return (
    <SheetDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Set weights"
      description={`${code} · What each assessment is worth, as a percentage of the unit. They stay on ${words.thisComputer}, and a sync will not undo them.`}
      submitLabel="Save weights"
      onSubmit={save}
      disabled={invalid.size > 0}
    >
      <ul className="flex max-h-[50vh] flex-col gap-2 overflow-auto">
        {rows.map((a) => {
          const platform = a.manual ? null : canvasValues(a).weight;
          const note = fieldEditNote(a, 'weight', data.today);
          const due = a.due ? shortDate(new Date(a.due)) : 'No due date';
          const bad = invalid.has(a.id);
          return (
            <li key={a.id} className="flex items-center gap-3">
              <div className="min-w-0 flex-1">
                <div className="truncate text-ink">{a.name}</div>
                <div className="text-sm text-ink-3">
                  {due}
                  {a.excluded ? ' · Does not count' : ''}
                  {note ? ` · ${note.replace(/\.$/, '')}` : ''}
                </div>
                {bad ? <div className="text-sm text-urgent-text">A weight is 0 to 100.</div> : null}
              </div>
              <FieldInput
                aria-label={`Weight of ${a.name}`}
                inputMode="decimal"
                className={cn('w-20 text-right')}
                invalid={bad}
                disabled={a.excluded}
                placeholder={platform === null ? '0' : numberText(platform)}
                value={inputs[a.id] ?? ''}
                onChange={(e) => setInputs((held) => ({ ...held, [a.id]: e.target.value }))}
              />
            </li>
          );
        })}
      </ul>
      <p role="status" className="text-sm text-ink-2">
        {status.line}
      </p>
      <div className="flex items-center gap-2 text-sm text-ink-3">
        {yours.length ? (
          <>
            <span>{yours.length === 1 ? '1 weight is yours.' : `${yours.length} weights are yours.`}</span>
            <Button
              type="button"
              variant="text"
              size="sm"
              onClick={() =>
                setInputs((held) => ({ ...held, ...Object.fromEntries(yours.map((a) => [a.id, ''])) }))
              }
            >
              Reset to Canvas
            </Button>
          </>
        ) : null}
        <span className="num ms-auto">{`Total ${numberText(status.total)}%`}</span>
      </div>
    </SheetDialog>
  );
}
