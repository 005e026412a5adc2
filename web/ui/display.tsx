import { createContext, useContext, type ComponentProps, type ReactNode } from 'react';
import { Link } from 'react-router';
import { statDividerClass, unitDiscClass } from './classes';
import { cn } from './cn';
import { dueInfo } from './due';
import { connectionLabels, connectionToneClass, type ConnectionTone } from './status';
import { TooltipWrap } from './tooltip';
import { unitDotClass, unitTagClass, type UnitColour } from './units';

export function Mono({ className, ...props }: ComponentProps<'span'>) {
  return (
    <span data-slot="mono" className={cn('type-mono whitespace-nowrap text-ink-2', className)} {...props} />
  );
}

/** A key cap, hidden from screen readers (the action it names is said elsewhere). */
export function Kbd({ className, ...props }: ComponentProps<'kbd'>) {
  return (
    <kbd
      data-slot="kbd"
      aria-hidden="true"
      className={cn(
        'inline-flex h-4 min-w-4 items-center justify-center rounded-xs border border-line-2 px-1 type-kbd text-ink-3',
        className,
      )}
      {...props}
    />
  );
}

export interface TagProps extends ComponentProps<'span'> {
  tone?: UnitColour | null;
}

/** A unit code in the unit's colours. */
export function Tag({ tone, className, ...props }: TagProps) {
  return (
    <span
      data-slot="tag"
      data-hue={tone ?? undefined}
      className={cn(
        'inline-flex h-5 items-center rounded-xs px-1.5 type-mono whitespace-nowrap',
        unitTagClass(tone),
        className,
      )}
      {...props}
    />
  );
}

export const CodeTag = Tag;

export function UnitAvatar({
  code,
  initials,
  tone,
  className,
}: {
  code: string;
  initials: string;
  tone?: UnitColour | null;
  className?: string;
}) {
  return (
    <TooltipWrap tooltip={code}>
      <span
        role="img"
        aria-label={code}
        data-slot="unit-avatar"
        data-hue={tone ?? undefined}
        className={cn(unitDiscClass, unitTagClass(tone), className)}
      >
        {initials}
      </span>
    </TooltipWrap>
  );
}

export function StatusDot({
  tone,
  children,
  className,
}: {
  tone?: UnitColour | null;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <span
      data-slot="status-dot"
      data-hue={tone ?? undefined}
      className={cn('inline-flex items-center gap-1.5', className)}
    >
      <span aria-hidden="true" className={cn('size-2 shrink-0 rounded-full', unitDotClass(tone))} />
      {children ? <span className="type-mono">{children}</span> : null}
    </span>
  );
}

export function ConnectionStatus({
  status,
  detail,
  children,
  className,
}: {
  status: ConnectionTone;
  detail?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <span
      data-slot="connection-status"
      data-status={status}
      className={cn(
        'inline-flex items-center gap-1.5 text-sm font-semibold',
        connectionToneClass[status],
        className,
      )}
    >
      <span aria-hidden="true" className="size-[7px] shrink-0 rounded-full bg-current" />
      <span>
        {children ?? connectionLabels[status]}
        {detail ? (
          <>
            {' · '}
            <span className="num">{detail}</span>
          </>
        ) : null}
      </span>
    </span>
  );
}

export function DueText({
  due,
  now,
  className,
}: {
  due: Date | string | number | null | undefined;
  now?: Date;
  className?: string;
}) {
  const info = dueInfo(due, now);
  return (
    <span data-slot="due-text" data-urgency={info.urgency} className={cn(info.className, className)}>
      {info.text}
    </span>
  );
}

export function DetailList({
  rows,
  className,
}: {
  rows: readonly [ReactNode, ReactNode][];
  className?: string;
}) {
  return (
    <dl
      data-slot="detail-list"
      className={cn('grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5 text-sm', className)}
    >
      {rows.map(([label, value], i) => (
        <div key={i} className="contents">
          <dt className="text-ink-3">{label}</dt>
          <dd className="num text-right text-ink">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

const InStatRow = createContext(false);

/** Stats side by side; each line's first divider is pushed out of sight. */
export function StatRow({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <div data-slot="stat-row" className={cn('overflow-hidden', className)}>
      <div className="-ml-[17px] flex flex-wrap gap-y-3">
        <InStatRow.Provider value={true}>{children}</InStatRow.Provider>
      </div>
    </div>
  );
}

export interface StatProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  size?: 'page' | 'hero';
  urgent?: boolean;
  to?: string;
  cell?: boolean;
  className?: string;
}

export function Stat({ label, value, sub, size = 'page', urgent = false, to, cell, className }: StatProps) {
  const inRow = useContext(InStatRow);
  const classes = cn(
    'flex min-w-[120px] flex-col',
    (cell || inRow) && statDividerClass,
    to && 'rounded-md transition-colors hover:bg-hover',
    className,
  );
  const content = (
    <>
      <span className="type-label font-normal text-ink-3">{label}</span>
      <span
        className={cn(size === 'hero' ? 'type-numeral' : 'type-stat', urgent ? 'text-urgent' : 'text-ink')}
      >
        {value}
      </span>
      {sub ? <span className="text-sm text-ink-2">{sub}</span> : null}
    </>
  );
  return to ? (
    <Link to={to} data-slot="stat" data-size={size} className={classes}>
      {content}
    </Link>
  ) : (
    <div data-slot="stat" data-size={size} className={classes}>
      {content}
    </div>
  );
}
