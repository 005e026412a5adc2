import { cn } from '../ui/cn';
import type { ConnectionTone } from '../ui/status';
import { TooltipWrap } from '../ui/tooltip';
import { useSettingsStudyView, type StudyView } from './studyView';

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

/** The learning platform's tone from its live state. */
export function canvasTone(state: StudyView['canvasState'] | undefined): ConnectionTone {
  if (!state || state === 'empty') return 'off';
  return state === 'error' ? 'attention' : 'connected';
}

export const essentialNames = ['Deadlines', 'Timetable', 'Notes folder'] as const;

/** The three essentials of a study view: the learning platform, the timetable and the notes folder. */
export function essentialStatuses(view: StudyView | null): ConnectionTone[] {
  if (!view) return ['off', 'off', 'off'];
  const timetable: ConnectionTone = view.timetableError ? 'attention' : view.timetable ? 'connected' : 'off';
  return [canvasTone(view.canvasState), timetable, view.vault ? 'connected' : 'off'];
}

export function ConnectionsStatusList() {
  const view = useSettingsStudyView();
  return <EssentialsBar statuses={essentialStatuses(view)} names={essentialNames} />;
}
