import { useEffect, useId, useRef, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { BusyButton, Button } from './button';
import { cn } from './cn';
import { Section } from './card';
import { Input } from './field';
import { Skeleton } from './feedback';

export interface SettingsRowProps {
  label: ReactNode;
  description?: ReactNode;
  control?: ReactNode;
  htmlFor?: string;
  className?: string;
}

/** One setting: its name and what it does, with the control at the end (under the text when narrow). */
export function SettingsRow({ label, description, control, htmlFor, className }: SettingsRowProps) {
  return (
    <div
      data-slot="settings-row"
      className={cn(
        'flex flex-wrap items-center gap-x-6 gap-y-2 border-b border-line py-3 last:border-b-0',
        className,
      )}
    >
      <div className="flex min-w-0 flex-[1_1_18rem] flex-col gap-0.5">
        {htmlFor ? (
          <label htmlFor={htmlFor} className="type-body-strong text-ink">
            {label}
          </label>
        ) : (
          <div className="type-body-strong text-ink">{label}</div>
        )}
        {description ? <p className="max-w-[56ch] text-sm text-ink-2">{description}</p> : null}
      </div>
      {control ? <div className="flex shrink-0 flex-wrap items-center gap-2">{control}</div> : null}
    </div>
  );
}

export interface SettingsGroupProps {
  label: string;
  children?: ReactNode;
  /** One list with lines between its rows, rather than a card per row. */
  flat?: boolean;
  className?: string;
}

export function SettingsGroup({ label, children, flat = false, className }: SettingsGroupProps) {
  const headingId = useId();
  return (
    <section
      data-slot="settings-group"
      data-flat={flat ? '' : undefined}
      aria-labelledby={headingId}
      className={cn('flex flex-col gap-2', className)}
    >
      <h3 id={headingId} className="type-label text-ink-3">
        {label}
      </h3>
      <div
        className={cn(
          'flex flex-col',
          flat
            ? 'divide-y divide-line'
            : 'gap-(--gap-card) *:rounded-lg *:bg-surface *:px-(--pad-card) *:shadow-card',
        )}
      >
        {children}
      </div>
    </section>
  );
}

/** A titled card of settings rows, as the General section lays them out. */
export function SettingsSectionCard({
  title,
  meta,
  action,
  children,
}: {
  title: string;
  meta?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <Section title={title} meta={meta} action={action} aria-label={title}>
      <div className="-my-3 flex flex-col">{children}</div>
    </Section>
  );
}

/** A row's placeholder while its section reads the settings. */
export function SkeletonRow() {
  return (
    <div
      data-slot="settings-row-skeleton"
      aria-hidden="true"
      className="flex items-center gap-6 border-b border-line py-3 last:border-b-0"
    >
      <div className="flex flex-1 flex-col gap-2">
        <Skeleton className="h-4 w-40" />
        <Skeleton className="h-3 w-3/4" />
      </div>
      <Skeleton className="h-8 w-28 rounded-full" />
    </div>
  );
}

export interface SetupFieldProps {
  label: ReactNode;
  name: string;
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  placeholder?: string;
  secret?: boolean;
  submit: ReactNode;
  busy?: boolean;
  onCancel?: () => void;
  extra?: ReactNode;
  children?: ReactNode;
}

/** A one-line form for a link, a key or a token, focused with its text selected when it opens. */
export function SetupField({
  label,
  name,
  value,
  onChange,
  onSubmit,
  placeholder,
  secret = false,
  submit,
  busy = false,
  onCancel,
  extra,
  children,
}: SetupFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const opened = useRef(value);
  const id = `setup-${name}`;

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const send = (e: FormEvent) => {
    e.preventDefault();
    if (!busy) onSubmit();
  };

  // Escape leaves only a field the student has not typed into, or has emptied again.
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Escape' || !onCancel || busy) return;
    if (value !== '' && value !== opened.current) return;
    e.preventDefault();
    e.stopPropagation();
    e.nativeEvent.stopImmediatePropagation();
    onCancel();
  };

  return (
    <form data-slot="setup-field" onSubmit={send} className="flex flex-col gap-2">
      {children}
      <label htmlFor={id} className="type-label text-ink-3">
        {label}
      </label>
      <div className="flex flex-wrap items-center gap-2">
        <Input
          ref={input}
          id={id}
          name={name}
          type={secret ? 'password' : 'text'}
          value={value}
          placeholder={placeholder}
          disabled={busy}
          autoComplete="off"
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={onKeyDown}
          className="min-w-[16rem] flex-1"
        />
        <BusyButton type="submit" busy={busy} busyLabel="Checking">
          {submit}
        </BusyButton>
        {extra}
        {onCancel ? (
          <Button variant="ghost" onClick={onCancel}>
            Cancel
          </Button>
        ) : null}
      </div>
    </form>
  );
}
