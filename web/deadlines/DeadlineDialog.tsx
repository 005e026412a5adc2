// "Add a deadline" and "Edit deadline": work the platform does not list, or an exam from the exam
// timetable, kept as the student's own.
import { useState } from 'react';
import { Button } from '../ui';
import type { Assessment } from '../study/assessments/assessments';
import { SheetDialog } from '../ui/sheetDialog';
import type { ZazValue } from '../study/data/ZazProvider';
import { checkDeadline, deadlineFieldsOf, emptyDeadlineFields, type DeadlineFields } from './deadlineForm';
import { DateTimeInput, FlagInputs, KindSelect, MarkInput, TextField } from './FormInputs';
import { SaveFailure, useSaving } from './saving';

export type DeadlineDialogData = Pick<
  ZazValue,
  'addAssessment' | 'editAssessment' | 'removeAssessment' | 'overrideAssessment' | 'toast' | 'units'
>;

export function DeadlineDialog({
  open,
  onOpenChange,
  data,
  editing = null,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  data: DeadlineDialogData;
  /** The student's own assessment being edited, or null to add one. */
  editing?: Assessment | null;
}) {
  const start = () => (editing ? deadlineFieldsOf(editing) : emptyDeadlineFields());
  const [fields, setFields] = useState<DeadlineFields>(start);
  const [tried, setTried] = useState(false);
  const saving = useSaving();
  const { errors, save } = checkDeadline(fields, { editing: !!editing });
  const shown = tried ? errors : {};
  const set = (patch: Partial<DeadlineFields>) => setFields((f) => ({ ...f, ...patch }));
  const exam = fields.kind === 'exam';
  const close = (next: boolean) => {
    if (!next) {
      setFields(start());
      setTried(false);
      saving.clear();
    }
    onOpenChange(next);
  };
  const submit = () => {
    setTried(true);
    if (!save) return;
    const { record, overrides } = save;
    const done = saving.run(() => {
      if (editing) {
        data.editAssessment(editing.id, record);
        data.overrideAssessment(editing.id, overrides);
      } else data.addAssessment(record);
    });
    if (!done) return;
    data.toast(`${record.unit} ${record.name}: ${editing ? 'saved' : 'added'}`);
    close(false);
  };
  const remove = () => {
    if (!editing) return;
    if (!saving.run(() => data.removeAssessment(editing.id))) return;
    data.toast(`${editing.unit} ${editing.name}: deleted`);
    close(false);
  };
  return (
    <SheetDialog
      open={open}
      onOpenChange={close}
      title={editing ? 'Edit deadline' : 'Add a deadline'}
      description={
        editing
          ? 'This one is yours, so it is yours to change. A Canvas sync will not touch it.'
          : 'For work Canvas does not list, or an exam from the exam timetable. It sits in the same lists as everything else and counts towards the same totals.'
      }
      submitLabel={editing ? 'Save' : 'Add'}
      onSubmit={submit}
      className="max-h-[90vh] overflow-auto"
      destructive={
        editing ? (
          <Button type="button" variant="destructive" onClick={remove}>
            Delete
          </Button>
        ) : undefined
      }
    >
      <TextField
        label="Unit"
        hint="Any unit code. It does not have to be one Canvas knows about."
        error={shown.unit}
        value={fields.unit}
        placeholder="MERQ3243"
        onChange={(v) => set({ unit: v.toUpperCase() })}
      />
      {data.units.length > 0 ? (
        <div className="flex flex-wrap gap-1">
          {data.units.map((u) => (
            <Button
              key={u.code}
              type="button"
              size="sm"
              variant="outline"
              onClick={() => set({ unit: u.code })}
            >
              {u.code}
            </Button>
          ))}
        </div>
      ) : null}
      <TextField
        label="Name"
        error={shown.name}
        value={fields.name}
        placeholder="Group presentation"
        onChange={(v) => set({ name: v })}
      />
      <KindSelect
        value={fields.kind}
        onChange={(kind) => set({ kind })}
        hint={
          exam
            ? 'An exam sitting. Deadlines lists it under Exams, with no simple extension.'
            : 'What it is, so you can filter it out of a list later.'
        }
      />
      <DateTimeInput
        label={exam ? 'Starts' : 'Due'}
        date={fields.date}
        time={fields.time}
        showInvalid={tried}
        hint="Leave it empty if there is no date yet."
        onChange={set}
      />
      <TextField
        label="Weight"
        hint="% of the unit"
        error={shown.weight}
        inputMode="decimal"
        value={fields.weight}
        placeholder="20"
        onChange={(v) => set({ weight: v })}
      />
      <TextField
        label={exam ? 'Venue and seat' : 'Note'}
        hint={
          exam
            ? 'Optional. As the exam timetable gives them.'
            : 'Optional. Where it is, what it covers, who is in the group.'
        }
        value={fields.note}
        placeholder={exam ? 'Sydney Showground Hall 4, seat D14' : 'Room 204, 10 minutes each'}
        onChange={(v) => set({ note: v })}
      />
      {editing ? (
        <>
          <MarkInput value={fields} onChange={set} error={shown.mark} />
          <FlagInputs
            value={fields}
            onChange={(flags) => set({ ...flags, ...(flags.final && !fields.final ? { kind: 'exam' } : {}) })}
          />
        </>
      ) : null}
      <SaveFailure text={saving.failure} />
    </SheetDialog>
  );
}
