// "Add a deadline": work the platform does not list, or an exam from the exam timetable.
import { useState } from 'react';
import { FieldInput, FormField } from '../ui';
import { assessmentKindLabels, assessmentKinds, type AssessmentKind } from '../study/assessments';
import { SheetDialog } from '../study/SheetDialog';
import type { ZazValue } from '../study/ZazProvider';
import { checkDeadline, emptyDeadlineFields, type DeadlineFields } from './deadlineForm';

export function AddDeadlineDialog({
  open,
  onOpenChange,
  data,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  data: Pick<ZazValue, 'addAssessment' | 'toast' | 'units'>;
}) {
  const [fields, setFields] = useState<DeadlineFields>(emptyDeadlineFields);
  const [tried, setTried] = useState(false);
  const { errors, record } = checkDeadline(fields);
  const shown = tried ? errors : {};
  const set = (patch: Partial<DeadlineFields>) => setFields((f) => ({ ...f, ...patch }));
  const exam = fields.kind === 'exam';
  const close = (next: boolean) => {
    if (!next) {
      setFields(emptyDeadlineFields());
      setTried(false);
    }
    onOpenChange(next);
  };
  return (
    <SheetDialog
      open={open}
      onOpenChange={close}
      title="Add a deadline"
      description="For work Canvas does not list, or an exam from the exam timetable. It sits in the same lists as everything else and counts towards the same totals."
      submitLabel="Add"
      onSubmit={() => {
        setTried(true);
        if (!record) return;
        data.addAssessment(record);
        data.toast(`${record.unit} ${record.name}: added`);
        close(false);
      }}
    >
      <FormField
        label="Unit"
        hint="Any unit code. It does not have to be one Canvas knows about."
        error={shown.unit}
      >
        <FieldInput
          value={fields.unit}
          placeholder="MERQ3243"
          invalid={!!shown.unit}
          onChange={(e) => set({ unit: e.target.value.toUpperCase() })}
        />
      </FormField>
      <div className="flex flex-wrap gap-1">
        {data.units.map((u) => (
          <button key={u.code} type="button" className="text-sm" onClick={() => set({ unit: u.code })}>
            {u.code}
          </button>
        ))}
      </div>
      <FormField label="Name" error={shown.name}>
        <FieldInput
          value={fields.name}
          placeholder="Group presentation"
          invalid={!!shown.name}
          onChange={(e) => set({ name: e.target.value })}
        />
      </FormField>
      <FormField
        label="Type"
        hint={
          exam
            ? 'An exam sitting. Deadlines lists it under Exams, with no simple extension.'
            : 'What it is, so you can filter it out of a list later.'
        }
      >
        <select value={fields.kind} onChange={(e) => set({ kind: e.target.value as AssessmentKind })}>
          {assessmentKinds.map((k) => (
            <option key={k} value={k}>
              {assessmentKindLabels[k]}
            </option>
          ))}
        </select>
      </FormField>
      <FormField
        label={`${exam ? 'Starts' : 'Due'} date`}
        error={shown.due}
        hint="Leave it empty if there is no date yet."
      >
        <FieldInput type="date" value={fields.date} onChange={(e) => set({ date: e.target.value })} />
      </FormField>
      <FormField label={`${exam ? 'Starts' : 'Due'} time`} hint="No time means 23:59, as Canvas does.">
        <FieldInput type="time" value={fields.time} onChange={(e) => set({ time: e.target.value })} />
      </FormField>
      <FormField label="Weight" hint="% of the unit" error={shown.weight}>
        <FieldInput
          inputMode="decimal"
          value={fields.weight}
          placeholder="20"
          invalid={!!shown.weight}
          onChange={(e) => set({ weight: e.target.value })}
        />
      </FormField>
      <FormField
        label={exam ? 'Venue and seat' : 'Note'}
        hint={
          exam
            ? 'Optional. As the exam timetable gives them.'
            : 'Optional. Where it is, what it covers, who is in the group.'
        }
      >
        <FieldInput
          value={fields.note}
          placeholder={exam ? 'Sydney Showground Hall 4, seat D14' : 'Room 204, 10 minutes each'}
          onChange={(e) => set({ note: e.target.value })}
        />
      </FormField>
    </SheetDialog>
  );
}
