import * as DialogPrimitive from '@radix-ui/react-dialog';
import { useRef, type FormEvent, type ReactNode } from 'react';
import { Button, cn } from './';

export interface SheetDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: ReactNode;
  description?: ReactNode;
  submitLabel: string;
  onSubmit(): void;
  /** Submitting is blocked while this is true. */
  disabled?: boolean;
  /** An area for a destructive action, below the form. */
  destructive?: ReactNode;
  children?: ReactNode;
  className?: string;
}

/** A modal form sheet; focus starts on the first field, or on the title when there is none. */
export function SheetDialog({
  open,
  onOpenChange,
  title,
  description,
  submitLabel,
  onSubmit,
  disabled = false,
  destructive,
  children,
  className,
}: SheetDialogProps) {
  const formRef = useRef<HTMLFormElement>(null);
  const titleRef = useRef<HTMLHeadingElement>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!disabled) onSubmit();
  };
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay data-slot="sheet-scrim" className="fixed inset-0 z-60 bg-scrim" />
        <DialogPrimitive.Content
          data-slot="sheet-dialog"
          {...(description ? {} : { 'aria-describedby': undefined })}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            const field = formRef.current?.querySelector<HTMLElement>('input, textarea, select');
            (field ?? titleRef.current)?.focus();
          }}
          className={cn(
            'fixed top-1/2 left-1/2 z-60 w-full max-w-[520px] -translate-x-1/2 -translate-y-1/2 rounded-2xl bg-surface p-6 shadow-sheet outline-none',
            className,
          )}
        >
          <DialogPrimitive.Title ref={titleRef} tabIndex={-1} className="type-title text-ink outline-none">
            {title}
          </DialogPrimitive.Title>
          {description ? (
            <DialogPrimitive.Description className="mt-1 text-md text-ink-2">
              {description}
            </DialogPrimitive.Description>
          ) : null}
          <form ref={formRef} onSubmit={submit} className="mt-4 flex flex-col gap-4">
            {children}
            <div className="flex justify-end gap-2">
              <DialogPrimitive.Close asChild>
                <Button type="button" variant="ghost">
                  Cancel
                </Button>
              </DialogPrimitive.Close>
              <Button type="submit" disabled={disabled}>
                {submitLabel}
              </Button>
            </div>
          </form>
          {destructive ? <div className="mt-4 border-t border-line pt-4">{destructive}</div> : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
