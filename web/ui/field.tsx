import { createElement, useRef, type ComponentProps, type ElementType, type ReactNode } from 'react';
import { Search, X } from 'lucide-react';
import { IconButton } from './button';
import { cn } from './cn';

export function Input({ className, type = 'text', ...props }: ComponentProps<'input'>) {
  return (
    <input
      type={type}
      data-slot="input"
      className={cn(
        'h-8 w-full min-w-0 rounded-md border border-line-control bg-surface px-2.5 text-md text-ink outline-none placeholder:text-ink-3',
        'focus-visible:outline-2 focus-visible:outline-offset-0 focus-visible:outline-focus-ring',
        'disabled:pointer-events-none disabled:bg-hover disabled:text-ink-3',
        'aria-invalid:border-warn aria-invalid:focus-visible:outline-warn',
        className,
      )}
      {...props}
    />
  );
}

/** An input that shows the warning border while its value is invalid. */
export function FieldInput({ invalid = false, ...props }: ComponentProps<'input'> & { invalid?: boolean }) {
  return <Input aria-invalid={invalid || undefined} {...props} />;
}

/** A quiet label in the label type. */
export function Label({
  as = 'div',
  className,
  ...props
}: { as?: ElementType; className?: string; children?: ReactNode } & Record<string, unknown>) {
  return createElement(as, {
    'data-slot': 'label',
    className: cn('type-label text-ink-3', className),
    ...props,
  });
}

export interface FormFieldProps {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  children: ReactNode;
  className?: string;
}

/** A labelled control with its error, or its hint when there is no error. */
export function FormField({ label, hint, error, children, className }: FormFieldProps) {
  return (
    <label data-slot="form-field" className={cn('flex flex-col gap-1.5', className)}>
      <Label as="span">{label}</Label>
      {children}
      {error ? (
        <span className="text-sm font-semibold text-warn">{error}</span>
      ) : hint ? (
        <span className="text-sm text-ink-3">{hint}</span>
      ) : null}
    </label>
  );
}

/** A borderless text area that starts at one row and grows with its text. */
export function Textarea({ className, rows = 1, ...props }: ComponentProps<'textarea'>) {
  return (
    <textarea
      rows={rows}
      data-slot="textarea"
      className={cn(
        'field-sizing-content min-h-11 w-full resize-none border-0 bg-transparent py-2.5 text-base/6 text-ink-1 outline-none focus-visible:outline-none',
        className,
      )}
      {...props}
    />
  );
}

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  onClear?: () => void;
  placeholder?: string;
  label: string;
  autoFocus?: boolean;
  className?: string;
}

/** A search input with its icon and a clear button while it holds text. */
export function SearchField({
  value,
  onChange,
  onClear,
  placeholder,
  label,
  autoFocus,
  className,
}: SearchFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <div data-slot="search-field" className={cn('relative w-full', className)}>
      <Search
        aria-hidden="true"
        className="pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-ink-3"
      />
      <Input
        ref={input}
        type="search"
        aria-label={label}
        placeholder={placeholder}
        autoFocus={autoFocus}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="ps-8 pe-9 [&::-webkit-search-cancel-button]:appearance-none"
      />
      {value ? (
        <IconButton
          label={`Clear ${label.toLowerCase()}`}
          size="icon-xs"
          className="absolute top-1/2 right-0.5 size-7 -translate-y-1/2"
          onClick={() => {
            if (onClear) onClear();
            else onChange('');
            input.current?.focus();
          }}
        >
          <X />
        </IconButton>
      ) : null}
    </div>
  );
}
