import { useEffect, useRef } from 'react';
import { Button } from '../ui/button';
import { cn } from '../ui/cn';

export interface ConfirmInlineProps {
  question: string;
  detail?: string;
  confirm: string;
  keep?: string;
  onConfirm: () => void;
  onCancel: () => void;
  flush?: boolean;
}

/** A question in place, with the way out focused first so Enter never removes anything. */
export function ConfirmInline({
  question,
  detail,
  confirm,
  keep = 'Keep it',
  onConfirm,
  onCancel,
  flush = false,
}: ConfirmInlineProps) {
  const keepRef = useRef<HTMLButtonElement>(null);
  useEffect(() => keepRef.current?.focus(), []);
  return (
    <div
      role="alertdialog"
      aria-label={question}
      data-slot="confirm-inline"
      className={cn('flex flex-col gap-2', !flush && 'rounded-lg bg-surface-2 p-3')}
    >
      <p className="type-body-strong text-ink">{question}</p>
      {detail ? <p className="text-sm text-ink-2">{detail}</p> : null}
      <div className="flex gap-2">
        <Button variant="destructive" onClick={onConfirm}>
          {confirm}
        </Button>
        <Button ref={keepRef} variant="ghost" onClick={onCancel}>
          {keep}
        </Button>
      </div>
    </div>
  );
}
