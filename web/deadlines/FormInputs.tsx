// Inputs the Deadlines page's forms share: a mark out of something, a date with a time, the three
// flags, the kind of assessment, and the note under a field the student changed.
import { useId, type ReactNode } from 'react';
import { Button, FieldInput, Label, cn } from '../ui';
import { assessmentKindLabels, assessmentKinds, type AssessmentKind } from '../study/assessments/assessments';
import { dateLine, flagTexts, markLine, type Flags, type MarkFields } from './deadlineForm';

const lineClass = (warn: boolean) => cn('text-sm', warn ? 'font-semibold text-warn' : 'text-ink-3');

export function MarkInput({
  value,
  onChange,
  error,
  hint,
  disabled,
  children,
}: {
  value: MarkFields;
  onChange: (next: MarkFields) => void;
  error?: string | null;
  hint?: string | null;
  disabled?: boolean;
  children?: ReactNode;
}) {
  const line = useId();
  return (
    <div data-slot="mark-input" className="flex flex-col gap-1.5">
      <div className="flex items-end gap-2">
        <label className="flex flex-1 flex-col gap-1.5">
          <Label as="span">Mark</Label>
          <FieldInput
            type="number"
            step="any"
            placeholder="78"
            value={value.score}
            disabled={disabled}
            invalid={!!error}
            aria-describedby={line}
            onChange={(e) => onChange({ ...value, score: e.target.value })}
          />
        </label>
        <span className="pb-1.5 text-sm text-ink-3">out of</span>
        <FieldInput
          aria-label="Out of"
          type="number"
          step="any"
          placeholder="100"
          className="flex-1"
          value={value.outOf}
          disabled={disabled}
          onChange={(e) => onChange({ ...value, outOf: e.target.value })}
        />
      </div>
      <span id={line} className={lineClass(!!error)}>
        {markLine(value, { error, hint })}
      </span>
      {children}
    </div>
  );
}

export function DateTimeInput({
  label,
  date,
  time,
  onChange,
  hint,
  showInvalid = true,
  disabled,
  children,
}: {
  label: string;
  date: string;
  time: string;
  onChange: (next: { date: string; time: string }) => void;
  hint?: string | null;
  showInvalid?: boolean;
  disabled?: boolean;
  children?: ReactNode;
}) {
  const text = dateLine(date, time, hint);
  const invalid = text === 'That is not a date and time.';
  return (
    <div data-slot="date-time-input" className="flex flex-col gap-1.5">
      <div className="flex gap-2">
        <label className="flex flex-1 flex-col gap-1.5">
          <Label as="span">{`${label} date`}</Label>
          <FieldInput
            type="date"
            value={date}
            data-empty={date === '' ? '' : undefined}
            disabled={disabled}
            invalid={showInvalid && invalid}
            onChange={(e) => onChange({ date: e.target.value, time })}
          />
        </label>
        <label className="flex flex-1 flex-col gap-1.5">
          <Label as="span">{`${label} time`}</Label>
          <FieldInput
            type="time"
            value={time}
            disabled={disabled}
            invalid={showInvalid && invalid}
            onChange={(e) => onChange({ date, time: e.target.value })}
          />
        </label>
      </div>
      <span className={lineClass(showInvalid && invalid)}>
        {showInvalid || !invalid ? text : hint || 'No time means 23:59, as Canvas does.'}
      </span>
      {children}
    </div>
  );
}

export function FlagInputs({
  value,
  onChange,
  notes,
}: {
  value: Flags;
  onChange: (next: Flags) => void;
  notes?: Partial<Record<keyof Flags, ReactNode>>;
}) {
  return (
    <fieldset className="flex flex-col gap-2">
      {(Object.keys(flagTexts) as (keyof Flags)[]).map((flag) => (
        <div key={flag} className="flex flex-col gap-0.5">
          <label className="flex items-center gap-2 text-md">
            <input
              type="checkbox"
              checked={value[flag]}
              onChange={(e) => onChange({ ...value, [flag]: e.target.checked })}
            />
            {flagTexts[flag].label}
          </label>
          <span className="ps-6 text-sm text-ink-3">{flagTexts[flag].hint}</span>
          {notes?.[flag]}
        </div>
      ))}
    </fieldset>
  );
}

/** A labelled text field whose hint or error is its description, not part of its name. */
export function TextField({
  label,
  hint,
  error,
  value,
  onChange,
  placeholder,
  inputMode,
  children,
}: {
  label: string;
  hint?: string | null;
  error?: string | null;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  inputMode?: 'decimal' | 'text';
  children?: ReactNode;
}) {
  const id = useId();
  const line = error || hint;
  return (
    <div data-slot="form-field" className="flex flex-col gap-1.5">
      <label htmlFor={id}>
        <Label as="span">{label}</Label>
      </label>
      <FieldInput
        id={id}
        value={value}
        placeholder={placeholder}
        inputMode={inputMode}
        invalid={!!error}
        aria-describedby={line ? `${id}-line` : undefined}
        onChange={(e) => onChange(e.target.value)}
      />
      {line ? (
        <span id={`${id}-line`} className={lineClass(!!error)}>
          {line}
        </span>
      ) : null}
      {children}
    </div>
  );
}

export function KindSelect({
  value,
  onChange,
  hint,
  children,
}: {
  value: AssessmentKind;
  onChange: (kind: AssessmentKind) => void;
  hint?: string;
  children?: ReactNode;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id}>
        <Label as="span">Type</Label>
      </label>
      <select
        id={id}
        value={value}
        onChange={(e) => onChange(e.target.value as AssessmentKind)}
        className="h-8 rounded-md border border-line-control bg-surface px-2 text-md"
      >
        {assessmentKinds.map((k) => (
          <option key={k} value={k}>
            {assessmentKindLabels[k]}
          </option>
        ))}
      </select>
      {hint ? <span className="text-sm text-ink-3">{hint}</span> : null}
      {children}
    </div>
  );
}

/** What the platform says about a changed field, with a button that puts its value back. */
export function EditNote({ text, onReset }: { text: string; onReset?: () => void }) {
  return (
    <span data-slot="edit-note" className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
      {text}
      {onReset ? (
        <Button type="button" variant="link" size="sm" onClick={onReset}>
          Reset to Canvas
        </Button>
      ) : null}
    </span>
  );
}
