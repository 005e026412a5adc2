// Adding one finished unit's result, or editing or deleting one.
import { useEffect, useState } from 'react';
import { Button, FieldInput, FormField } from '../ui';
import { SheetDialog } from '../ui/sheetDialog';
import type { PastResult } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';
import { numberText } from '../study/assessments/assessmentEdits';
import { checkResult, resultFormOf, type ResultErrors, type ResultForm } from './resultForm';

export interface PastResultTarget {
  /** The result being edited, or null to add one. */
  past: PastResult | null;
  /** The term of the group it was opened from. */
  term?: string;
}

export function PastResultDialog({
  target,
  onClose,
  data,
}: {
  target: PastResultTarget | null;
  onClose: () => void;
  data: Pick<ZazValue, 'addPast' | 'editPast' | 'removePast' | 'toast'>;
}) {
  const [form, setForm] = useState<ResultForm>(() => resultFormOf(null));
  const [errors, setErrors] = useState<ResultErrors>({});
  useEffect(() => {
    if (!target) return;
    setForm(resultFormOf(target.past, target.term ?? ''));
    setErrors({});
  }, [target]);

  const editing = target?.past ?? null;
  const field = (key: keyof ResultForm) => ({
    value: form[key],
    invalid: !!errors[key],
    onChange: (e: { target: { value: string } }) =>
      setForm((f) => ({ ...f, [key]: key === 'code' ? e.target.value.toUpperCase() : e.target.value })),
  });

  const submit = () => {
    const { errors: found, result } = checkResult(form);
    setErrors(found);
    if (!result) return;
    if (editing) data.editPast(editing.id, result);
    else data.addPast([result]);
    data.toast(`${result.code}: ${numberText(result.mark)}`);
    onClose();
  };

  return (
    <SheetDialog
      open={target !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={editing ? 'Edit result' : 'Add a result'}
      description="A unit you have finished. It counts towards your degree WAM and nothing else."
      submitLabel={editing ? 'Save' : 'Add'}
      onSubmit={submit}
      destructive={
        editing ? (
          <Button
            variant="ghost"
            onClick={() => {
              data.removePast(editing.id);
              data.toast(`${editing.code}: removed`);
              onClose();
            }}
          >
            Delete
          </Button>
        ) : undefined
      }
    >
      <FormField label="Unit code" error={errors.code}>
        <FieldInput {...field('code')} placeholder="MERQ2236" autoComplete="off" />
      </FormField>
      <FormField label="Mark" error={errors.mark}>
        <FieldInput {...field('mark')} placeholder="78" inputMode="decimal" />
      </FormField>
      <FormField label="Credit points" hint="Usually 6" error={errors.credit}>
        <FieldInput {...field('credit')} inputMode="decimal" />
      </FormField>
      <FormField label="Unit name" hint="Optional." error={errors.name}>
        <FieldInput {...field('name')} placeholder="Corporate Finance I" />
      </FormField>
      <FormField label="Semester" hint="However your transcript writes it." error={errors.term}>
        <FieldInput {...field('term')} placeholder="Semester 1, 2025" />
      </FormField>
    </SheetDialog>
  );
}
