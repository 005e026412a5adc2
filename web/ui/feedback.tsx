import type { ComponentProps, ReactNode } from 'react';
import { BusyButton, Button } from './button';
import { Card, CardContent } from './card';
import { cn } from './cn';

export function Skeleton({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="skeleton" className={cn('animate-skeleton rounded-sm', className)} {...props} />;
}

const rowWidths = ['w-11/12', 'w-3/4', 'w-5/6', 'w-2/3', 'w-4/5'];

/** A card of placeholder bars while its content loads. */
export function SkeletonCard({
  rows = 3,
  label = true,
  className,
}: {
  rows?: number;
  label?: boolean;
  className?: string;
}) {
  return (
    <Card data-slot="skeleton-card" aria-hidden="true" className={className}>
      <CardContent className="flex flex-col gap-3">
        {label ? <Skeleton className="h-3 w-28" /> : null}
        {Array.from({ length: rows }, (_, i) => (
          <Skeleton key={i} className={cn('h-4', rowWidths[i % rowWidths.length])} />
        ))}
      </CardContent>
    </Card>
  );
}

/** The share a progress value reports, 0 to 100 with one decimal. */
export function progressPercent(value: number): number {
  const v = Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
  return Math.round(v * 1000) / 10;
}

/** A 2-pixel progress bar along the top of its container, or in line. */
export function Progress({
  value,
  label = 'Loading',
  valueText,
  inline = false,
  className,
  barClassName,
}: {
  value?: number | null;
  label?: string;
  /** What a screen reader says for the value, when the percentage alone says too little. */
  valueText?: string;
  inline?: boolean;
  className?: string;
  barClassName?: string;
}) {
  const known = value !== undefined && value !== null;
  const pct = known ? progressPercent(value) : undefined;
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={pct}
      aria-valuetext={valueText}
      data-slot="progress"
      className={cn(
        'h-0.5 overflow-hidden',
        inline ? 'relative w-full' : 'absolute inset-x-0 top-0',
        className,
      )}
    >
      {known ? (
        <div
          className={cn('h-full bg-ink-2 transition-[width]', barClassName)}
          style={{ width: `${pct}%` }}
        />
      ) : (
        <div className={cn('animate-progress h-full bg-ink-2', barClassName)} />
      )}
    </div>
  );
}

function Row({
  role,
  title,
  action,
  titleClass,
  slot,
  children,
  className,
}: {
  role: 'alert' | 'note';
  title: ReactNode;
  action?: ReactNode;
  titleClass: string;
  slot: string;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <div
      role={role}
      data-slot={slot}
      className={cn('flex items-center gap-4 rounded-lg bg-surface p-(--pad-card) shadow-card', className)}
    >
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className={cn('font-semibold', titleClass)}>{title}</div>
        {children ? <div className="text-sm text-ink-2">{children}</div> : null}
      </div>
      {action ? <div className="shrink-0">{action}</div> : null}
    </div>
  );
}

export function AlertRow(props: {
  title: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return <Row role="alert" slot="alert-row" titleClass="text-warn" {...props} />;
}

export function NoteRow(props: {
  title: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return <Row role="note" slot="note-row" titleClass="text-ink" {...props} />;
}

export interface ProposalCardProps {
  title: ReactNode;
  why?: ReactNode;
  busy?: boolean;
  onAccept: () => void;
  onDismiss: () => void;
  acceptLabel?: string;
  className?: string;
}

/** A suggested change the student can accept or put off. */
export function ProposalCard({
  title,
  why,
  busy = false,
  onAccept,
  onDismiss,
  acceptLabel = 'Yes, do it',
  className,
}: ProposalCardProps) {
  return (
    <Card data-slot="proposal-card" className={className}>
      <CardContent className="flex flex-col gap-3">
        <div className="flex flex-col gap-1">
          <div className="type-body-strong text-ink">{title}</div>
          {why ? <div className="text-sm text-ink-2">{why}</div> : null}
        </div>
        <div className="flex items-center gap-2">
          <BusyButton variant="outline" size="sm" busy={busy} busyLabel="Working" onClick={onAccept}>
            {acceptLabel}
          </BusyButton>
          <Button variant="ghost" size="sm" disabled={busy} onClick={onDismiss}>
            Not now
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
