// "Enter a mark": the student types what the paper got; clearing it hands the assessment back to
// the platform.
import { useState } from 'react';
import { Button } from '../ui';
import { fieldEditNote, numberText } from '../study/assessments/assessmentEdits';
import type { Assessment } from '../study/assessments/assessments';
import { SheetDialog } from '../ui/sheetDialog';
import type { ZazValue } from '../study/data/ZazProvider';
import { checkMark, hasTypedMark, markFieldsOf, type MarkFields } from './deadlineForm';
import { EditNote, MarkInput } from './FormInputs';
import { SaveFailure, useSaving } from './saving';

export function MarkDialog({
  assessment: a,
  onClose,
  data,
  now,
}: {
  assessment: Assessment;
  onClose: () => void;
  data: Pick<ZazValue, 'setMark' | 'toast'>;
  now: Date;
}) {
  const [fields, setFields] = useState<MarkFields>(() => markFieldsOf(a));
  const [tried, setTried] = useState(false);
  const saving = useSaving();
  const { error, percent } = checkMark(fields);
  const note = fieldEditNote(a, 'mark', now);
  const save = (value: number | null) => {
    if (!saving.run(() => data.setMark(a.id, value))) return;
    data.toast(value === null ? `${a.name}: mark cleared` : `${a.name}: ${numberText(value)}%`);
    onClose();
  };
  return (
    <SheetDialog
      open
      onOpenChange={(open) => (open ? null : onClose())}
      title="Enter a mark"
      description={`${a.unit} ${a.name}`}
      submitLabel="Save mark"
      onSubmit={() => {
        setTried(true);
        if (!error) save(percent);
      }}
      destructive={
        hasTypedMark(a) ? (
          <Button type="button" variant="destructive" onClick={() => save(null)}>
            {a.manual ? 'Clear mark' : 'Reset to Canvas'}
          </Button>
        ) : undefined
      }
    >
      <MarkInput
        value={fields}
        onChange={setFields}
        error={tried ? error : null}
        hint="Whatever the paper was marked out of. Clearing it hands the assessment back to Canvas."
      >
        {note ? <EditNote text={note} /> : null}
      </MarkInput>
      <SaveFailure text={saving.failure} />
    </SheetDialog>
  );
}
