import { useState, type MouseEvent, type ReactElement, type ReactNode } from 'react';
import { Link } from 'react-router';
import * as TooltipPrimitive from '@radix-ui/react-tooltip';
import { motion } from 'motion/react';
import { cn } from '../../ui/cn';
import { Kbd } from '../../ui/display';
import { instantTransition, springs, springTransition } from '../../ui/motion';
import { TooltipContent } from '../../ui/tooltip';
import { useTabs } from '../tabs/TabsProvider';
import { useSidebar } from './Sidebar';

/** A tooltip on the right of a rail control, shown only while the rail is closed. */
export function RailTooltip({ tip, children }: { tip: ReactNode; children: ReactElement }) {
  const { open: railOpen } = useSidebar();
  const [shown, setShown] = useState(false);
  return (
    <TooltipPrimitive.Provider delayDuration={400}>
      <TooltipPrimitive.Root open={shown && !railOpen} onOpenChange={setShown}>
        <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
        <TooltipContent side="right">{tip}</TooltipContent>
      </TooltipPrimitive.Root>
    </TooltipPrimitive.Provider>
  );
}

/** Text that shows only while the rail is open, fading with the snappy spring. */
export function RailText({ children, className }: { children: ReactNode; className?: string }) {
  const { open, animate } = useSidebar();
  return (
    <motion.span
      aria-hidden={open ? undefined : true}
      initial={false}
      animate={{ opacity: open ? 1 : 0 }}
      transition={animate ? springTransition(springs.snappy) : instantTransition}
      className={cn('min-w-0 truncate', className)}
    >
      {children}
    </motion.span>
  );
}

export const rowClass = (active: boolean) =>
  cn(
    'group/nav relative flex h-10 w-full items-center gap-3 rounded-md px-[11px] text-md whitespace-nowrap transition-colors outline-none',
    'focus-visible:outline-2 focus-visible:-outline-offset-2',
    active
      ? 'bg-side-active font-semibold text-ink shadow-card dark:shadow-none'
      : 'text-ink-2 hover:bg-side-hover',
  );

/** A click that asks for a background tab: Cmd or Ctrl held, or the middle button. */
export function useBackgroundOpen(path: string) {
  const tabs = useTabs();
  return {
    onClick(e: MouseEvent) {
      if (!(e.metaKey || e.ctrlKey)) return false;
      e.preventDefault();
      tabs.open(path, { background: true });
      return true;
    },
    onAuxClick(e: MouseEvent) {
      if (e.button !== 1) return;
      e.preventDefault();
      tabs.open(path, { background: true });
    },
  };
}

export interface NavRowProps {
  id: string;
  label: string;
  path: string;
  icon: ReactNode;
  active: boolean;
  badge?: number | null;
  badgeLabel?: string;
  kbd?: string;
}

export function NavRow({ id, label, path, icon, active, badge, badgeLabel, kbd }: NavRowProps) {
  const { close } = useSidebar();
  const background = useBackgroundOpen(path);
  const hasBadge = badge !== null && badge !== undefined;
  const name = hasBadge ? `${label}, ${badge}${badgeLabel ? ` ${badgeLabel}` : ''}` : label;
  return (
    <RailTooltip tip={label}>
      <Link
        to={path}
        aria-label={name}
        aria-current={active ? 'page' : undefined}
        data-tour={`nav-${id}`}
        data-active={active ? '' : undefined}
        className={rowClass(active)}
        onClick={(e) => {
          if (background.onClick(e)) return;
          close();
        }}
        onAuxClick={background.onAuxClick}
      >
        <span className="flex size-[18px] shrink-0 items-center justify-center">{icon}</span>
        <RailText className="flex-1">{label}</RailText>
        {hasBadge ? (
          <RailText className="flex-none">
            <span className="num type-label text-ink-3">{badge}</span>
          </RailText>
        ) : null}
        {kbd ? (
          <RailText className="flex-none">
            <Kbd>{kbd}</Kbd>
          </RailText>
        ) : null}
      </Link>
    </RailTooltip>
  );
}

/** A labelled group of rows under a hairline; the label collapses while the rail is closed. */
export function NavGroup({
  label,
  bare = false,
  className,
  children,
}: {
  label: string;
  bare?: boolean;
  className?: string;
  children: ReactNode;
}) {
  const { open, animate } = useSidebar();
  return (
    <div
      role="group"
      aria-label={label}
      className={cn('flex flex-col gap-0.5 border-t border-line px-2 pt-2 pb-1', className)}
    >
      {bare ? null : (
        <motion.div
          aria-hidden="true"
          initial={false}
          animate={{ opacity: open ? 1 : 0, height: open ? 24 : 0 }}
          transition={animate ? springTransition(springs.snappy) : instantTransition}
          className="overflow-hidden px-[11px] type-group leading-6 text-ink-3"
        >
          {label}
        </motion.div>
      )}
      {children}
    </div>
  );
}
