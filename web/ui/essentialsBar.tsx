// How many of the essential connections work, as a bar of segments with the missing ones named.
import { cn } from './cn';
import type { ConnectionTone } from './status';
import { TooltipWrap } from './tooltip';

const segmentClass: Record<ConnectionTone, string> = {
  connected: 'bg-good',
  attention: 'bg-warn',
  off: 'bg-transparent shadow-[inset_0_0_0_1px_var(--line-2)]',
};

export function essentialsText(statuses: readonly ConnectionTone[]): string {
  const working = statuses.filter((s) => s === 'connected').length;
  return `${working} of ${statuses.length} essentials working`;
}

/** "Not working yet: …" for the essentials that are not connected, or nothing when all are. */
export function notWorkingText(statuses: readonly ConnectionTone[], names: readonly string[]): string | null {
  const missing = names.filter((_, i) => statuses[i] !== 'connected');
  return missing.length ? `Not working yet: ${missing.join(', ')}` : null;
}

export function EssentialsBar({
  statuses,
  names,
  className,
}: {
  statuses: readonly ConnectionTone[];
  names: readonly string[];
  className?: string;
}) {
  const text = essentialsText(statuses);
  const tip = notWorkingText(statuses, names);
  const bar = (
    <div
      data-slot="essentials-bar"
      tabIndex={tip ? 0 : undefined}
      className={cn('inline-flex items-center gap-2.5 rounded-full outline-none', className)}
    >
      <span aria-hidden="true" className="flex gap-1">
        {statuses.map((s, i) => (
          <span key={i} data-status={s} className={cn('h-1.5 w-5 rounded-full', segmentClass[s])} />
        ))}
      </span>
      <span className="num text-sm text-ink-2">{text}</span>
    </div>
  );
  return tip ? <TooltipWrap tooltip={tip}>{bar}</TooltipWrap> : bar;
}
