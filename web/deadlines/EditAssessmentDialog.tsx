// "Edit assessment": the student corrects what the platform has wrong. Each changed field says
// what the platform has and can be put back; the platform's own values are kept apart.
import { useState } from 'react';
import { Button } from '../ui';
import { canvasValues, editedFields, numberText } from '../study/assessments/assessmentEdits';
import type { Assessment } from '../study/assessments/assessments';
import { SheetDialog } from '../ui/sheetDialog';
import type { ZazValue } from '../study/data/ZazProvider';
import {
  checkEdit,
  differs,
  editFieldsOf,
  editNote,
  resetField,
  type EditField,
  type EditFields,
} from './deadlineForm';
import { DateTimeInput, EditNote, FlagInputs, KindSelect, MarkInput, TextField } from './FormInputs';
import { SaveFailure, useSaving } from './saving';
import { words } from '../platform/words';

export function EditAssessmentDialog({
  assessment: a,
  onClose,
  data,
  now,
  dateLocked = false,
  markHeld = false,
}: {
  assessment: Assessment;
  onClose: () => void;
  data: Pick<ZazValue, 'overrideAssessment' | 'resetOverrides' | 'toast'>;
  now: Date;
  /** The exam timetable sets the date. */
  dateLocked?: boolean;
  /** The platform's new mark has not been opened yet. */
  markHeld?: boolean;
}) {
  const platform = canvasValues(a);
  // A held mark is not put in the field: the student has not opened it yet.
  const [fields, setFields] = useState<EditFields>(() => ({
    ...editFieldsOf(a),
    ...(markHeld ? { score: '', outOf: '' } : {}),
  }));
  const [tried, setTried] = useState(false);
  const saving = useSaving();
  const { errors, patch } = checkEdit(a, fields, { dateLocked, markLocked: markHeld });
  const shown = tried ? errors : {};
  const set = (next: Partial<EditFields>) => setFields((f) => ({ ...f, ...next }));
  const exam = fields.kind === 'exam';
  const note = (field: EditField) =>
    differs(platform, fields, field) ? (
      <EditNote
        text={editNote(platform, field, now, field === 'mark' && markHeld)}
        onReset={() => setFields((f) => resetField(platform, f, field))}
      />
    ) : null;
  const weightUnchanged = fields.weight.trim() === '' || Number(fields.weight) === platform.weight;
  const submit = () => {
    setTried(true);
    if (!patch) return;
    if (!saving.run(() => data.overrideAssessment(a.id, patch))) return;
    data.toast(`${a.unit} ${fields.name.trim()}: saved`);
    onClose();
  };
  const resetAll = () => {
    if (!saving.run(() => data.resetOverrides(a.id))) return;
    data.toast(`${a.unit} ${platform.name}: back to what Canvas says`);
    onClose();
  };
  return (
    <SheetDialog
      open
      onOpenChange={(open) => (open ? null : onClose())}
      title="Edit assessment"
      description={`${a.unit} · Change what Canvas has wrong. It stays on ${words.thisComputer}, and a sync will not undo it.`}
      submitLabel="Save"
      onSubmit={submit}
      className="max-h-[90vh] overflow-auto"
      destructive={
        editedFields(a).length > 0 ? (
          <Button type="button" variant="destructive" onClick={resetAll}>
            Reset all to Canvas
          </Button>
        ) : undefined
      }
    >
      <TextField label="Name" error={shown.name} value={fields.name} onChange={(v) => set({ name: v })} />
      {note('name')}
      <TextField
        label="Weight"
        hint={
          platform.weight === null && weightUnchanged ? '% of the unit. Canvas has none.' : '% of the unit'
        }
        error={shown.weight}
        inputMode="decimal"
        value={fields.weight}
        placeholder={platform.weight === null ? '20' : numberText(platform.weight)}
        onChange={(v) => set({ weight: v })}
      />
      {note('weight')}
      <MarkInput
        value={fields}
        onChange={set}
        disabled={markHeld}
        error={shown.mark}
        hint={markHeld ? 'Canvas has released a mark. Open it first, then you can change it here.' : null}
      >
        {markHeld ? (
          a.edited?.mark ? (
            <EditNote text={editNote(platform, 'mark', now, true)} />
          ) : null
        ) : (
          note('mark')
        )}
      </MarkInput>
      <DateTimeInput
        label={exam ? 'Starts' : 'Due'}
        date={fields.date}
        time={fields.time}
        disabled={dateLocked}
        showInvalid={tried && !dateLocked}
        hint={dateLocked ? 'Your exam timetable sets this date. Change it in Exam prep.' : null}
        onChange={set}
      >
        {dateLocked ? null : note('due')}
      </DateTimeInput>
      <KindSelect value={fields.kind} onChange={(kind) => set({ kind })}>
        {note('kind')}
      </KindSelect>
      <FlagInputs
        value={fields}
        onChange={(flags) => set({ ...flags, ...(flags.final && !fields.final ? { kind: 'exam' } : {}) })}
        notes={{ final: note('final'), hurdle: note('hurdle'), excluded: note('excluded') }}
      />
      <SaveFailure text={saving.failure} />
    </SheetDialog>
  );
}
