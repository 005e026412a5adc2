// "Set weights": what each of a unit's assessments is worth, kept over the platform's weights.
import { useEffect, useState } from 'react';
import { Button, FieldInput } from '../ui';
import { SheetDialog } from '../study/SheetDialog';
import { weightOverrides } from '../study/assessmentEdits';
import type { Unit } from '../study/studyMerge';
import type { ZazValue } from '../study/ZazProvider';
import { enteredWeights, initialWeightInputs, ownWeights, weightRows, weightTextValid } from './weights';

export function WeightsDialog({
  unit,
  data,
  open,
  onClose,
}: {
  unit: Pick<Unit, 'code'>;
  data: Pick<ZazValue, 'assessments' | 'today' | 'overrideAssessments' | 'toast'>;
  open: boolean;
  onClose: () => void;
}) {
  const assessments = data.assessments.filter((a) => a.unit === unit.code);
  const [inputs, setInputs] = useState<Record<string, string>>({});
  useEffect(() => {
    if (open) setInputs(initialWeightInputs(assessments));
    // Fields start from the weights as they are when the dialog opens.
  }, [open]);

  const rows = weightRows(assessments, data.today);
  const invalid = rows.some(
    (r) => r.editable && !weightTextValid(r.assessment, inputs[r.assessment.id] ?? ''),
  );
  const { status, total } = enteredWeights(assessments, inputs);
  const own = ownWeights(assessments);

  const save = () => {
    const editable = assessments.filter((a) => !a.excluded);
    const patches = weightOverrides(editable, inputs);
    if (Object.keys(patches).length === 0) data.toast(`${unit.code}: weights unchanged`);
    else {
      data.overrideAssessments(patches);
      data.toast(`${unit.code}: weights saved`);
    }
    onClose();
  };

  return (
    <SheetDialog
      open={open}
      onOpenChange={(o) => {
        if (!o) onClose();
      }}
      title="Set weights"
      description={`${unit.code} · What each assessment is worth, as a percentage of the unit. They stay on this Mac, and a sync will not undo them.`}
      submitLabel="Save weights"
      onSubmit={save}
      disabled={invalid}
    >
      <ul className="flex max-h-[50vh] flex-col gap-3 overflow-y-auto">
        {rows.map(({ assessment: a, placeholder, detail, editable }) => {
          const text = inputs[a.id] ?? '';
          const bad = editable && !weightTextValid(a, text);
          return (
            <li key={a.id} className="grid grid-cols-[1fr_88px] items-center gap-3">
              <div className="flex min-w-0 flex-col">
                <span className="truncate font-semibold text-ink-1">{a.name}</span>
                <span className="text-sm text-ink-3">{detail}</span>
                {bad ? <span className="text-sm font-semibold text-warn">A weight is 0 to 100.</span> : null}
              </div>
              <FieldInput
                aria-label={`Weight of ${a.name}`}
                value={text}
                placeholder={placeholder}
                inputMode="decimal"
                disabled={!editable}
                invalid={bad}
                onChange={(e) => setInputs((i) => ({ ...i, [a.id]: e.target.value }))}
              />
            </li>
          );
        })}
      </ul>
      <p role="status" className="text-sm text-ink-2">
        {status}
      </p>
      {own.length > 0 ? (
        <div className="flex items-center gap-2 text-sm text-ink-2">
          <span>{own.length === 1 ? '1 weight is yours.' : `${own.length} weights are yours.`}</span>
          <Button
            variant="text"
            size="sm"
            onClick={() => setInputs((i) => ({ ...i, ...Object.fromEntries(own.map((a) => [a.id, ''])) }))}
          >
            Reset to Canvas
          </Button>
        </div>
      ) : null}
      <p className="num text-sm font-semibold text-ink-1">{`Total ${total}`}</p>
    </SheetDialog>
  );
}
