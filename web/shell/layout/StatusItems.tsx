import { Link } from 'react-router';
import { CloudCheck, CloudOff, RefreshCw } from 'lucide-react';
import { cn } from '../../ui/cn';
import { TooltipWrap } from '../../ui/tooltip';
import { termPhase } from '../../study/terms/terms';
import type { ConnectionsHealth } from '../contracts/studyData';
import { useSlot } from '../registry';

/** "Week 3 of 13", with its detail once the bar is wide enough. */
export function WeekLabel({ now }: { now: Date }) {
  const { label, detail } = termPhase(now);
  const tip = detail ? `${label} · ${detail}` : label;
  return (
    <TooltipWrap tooltip={tip}>
      <span data-slot="week-label" className="num shrink-0 text-sm text-ink-2">
        {label}
        {detail ? <span className="hidden @2xl:inline">{` · ${detail}`}</span> : null}
      </span>
    </TooltipWrap>
  );
}

const icons = { connected: CloudCheck, syncing: RefreshCw, off: CloudOff } as const;

function HealthLink({ health }: { health: ConnectionsHealth }) {
  const needsAttentionText = useSlot('needsAttentionText');
  const attention = health.status === 'attention';
  const tip = (attention && needsAttentionText?.(health.needs)) || health.text;
  const Icon = health.status === 'attention' ? null : icons[health.status];
  return (
    <TooltipWrap tooltip={tip}>
      <Link
        to="/settings/connections"
        aria-label={health.text}
        data-slot="connection-status"
        data-status={health.status}
        className={cn(
          'inline-flex h-7 shrink-0 items-center gap-1.5 rounded-md px-2 text-sm outline-none hover:bg-hover focus-visible:outline-2',
          attention ? 'font-semibold text-warn' : 'text-ink-2',
        )}
      >
        {attention ? <span aria-hidden="true" className="size-[7px] rounded-full bg-current" /> : null}
        {Icon ? <Icon className="size-4 @md:hidden" aria-hidden="true" /> : null}
        <span className={attention ? undefined : 'hidden @md:inline'}>{health.text}</span>
      </Link>
    </TooltipWrap>
  );
}

/** The connection summary, shown only when the study data can give one. */
export function ConnectionStatusLink({ now }: { now: Date }) {
  const useHealth = useSlot('useConnectionsHealth');
  if (!useHealth) return null;
  return <HealthFrom now={now} useHealth={useHealth} />;
}

function HealthFrom({ now, useHealth }: { now: Date; useHealth: (now: Date) => ConnectionsHealth }) {
  return <HealthLink health={useHealth(now)} />;
}
