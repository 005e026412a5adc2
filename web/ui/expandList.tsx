import { useId, useState, type ReactNode } from 'react';
import { AnimatePresence, motion, type Transition } from 'motion/react';
import { ChevronDown } from 'lucide-react';
import { cn } from './cn';
import { useMotionAllowed } from './media';
import { instantTransition, quickFade, springs, springTransition } from './motion';

/** How a disclosure's content opens and closes: with the panel spring, or at once with a fade. */
export function collapseMotion(motionOk: boolean): {
  initial: { height: number; opacity: number };
  animate: { height: 'auto'; opacity: number };
  exit: { height: number; opacity: number };
  transition: Transition;
} {
  const transition: Transition = motionOk
    ? springTransition(springs.panel)
    : { height: instantTransition, opacity: quickFade };
  return {
    initial: { height: 0, opacity: 0 },
    animate: { height: 'auto', opacity: 1 },
    exit: { height: 0, opacity: 0 },
    transition,
  };
}

/** Rows that open one at a time. */
export function ExpandList({
  rows,
  className,
}: {
  rows: readonly [string, ReactNode][];
  className?: string;
}) {
  const [open, setOpen] = useState<number | null>(null);
  const motionOk = useMotionAllowed();
  const id = useId();
  const m = collapseMotion(motionOk);
  return (
    <div data-slot="expand-list" className={cn('flex flex-col divide-y divide-line', className)}>
      {rows.map(([label, content], i) => {
        const isOpen = open === i;
        const panel = `${id}-${i}`;
        return (
          <div key={i} data-slot="expand-row" data-open={isOpen ? '' : undefined}>
            <button
              type="button"
              aria-expanded={isOpen}
              aria-controls={panel}
              onClick={() => setOpen(isOpen ? null : i)}
              className="flex min-h-12 w-full items-center gap-3 text-left"
            >
              <span className="flex-1 type-body-strong text-ink">{label}</span>
              <span className="sr-only">{isOpen ? `Hide ${label}` : `Show ${label}`}</span>
              <ChevronDown
                aria-hidden="true"
                className={cn('size-4 transition-transform', isOpen ? 'rotate-180 text-ink' : 'text-ink-3')}
              />
            </button>
            <AnimatePresence initial={false}>
              {isOpen ? (
                <motion.div
                  key="content"
                  id={panel}
                  initial={m.initial}
                  animate={m.animate}
                  exit={m.exit}
                  transition={m.transition}
                  className="overflow-hidden"
                >
                  <div className="mb-3 max-w-[68ch] rounded-md bg-surface-2 p-4 text-md text-ink-2">
                    {content}
                  </div>
                </motion.div>
              ) : null}
            </AnimatePresence>
          </div>
        );
      })}
    </div>
  );
}
