// The side drawer the pages open details in: Escape closes it, and the focus goes back to where
// it was.
import { useEffect, useRef, type ReactNode } from 'react';
import { motion } from 'motion/react';
import { X } from 'lucide-react';
import { quickFade, springs, springTransition } from './motion';
import { useMotionAllowed } from './media';

export interface DrawerProps {
  open: boolean;
  onClose: () => void;
  label: string;
  meta?: ReactNode;
  title?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}

/** Escape from inside an open dialog or popover belongs to that surface, not to the drawer. */
const insideOtherSurface = (target: EventTarget | null) =>
  target instanceof Element &&
  !!target.closest(
    '[role="dialog"]:not([data-slot="drawer"]), [role="alertdialog"], [data-popover-open], [data-open]',
  );

export function Drawer({ open, onClose, label, meta, title, actions, children }: DrawerProps) {
  const motionOk = useMotionAllowed();
  const ref = useRef<HTMLElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    if (!open) return;
    const before = document.activeElement as HTMLElement | null;
    ref.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || insideOtherSurface(e.target)) return;
      e.preventDefault();
      closeRef.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      if (before && document.contains(before)) before.focus();
    };
  }, [open]);

  if (!open) return null;
  return (
    <motion.aside
      ref={ref}
      tabIndex={-1}
      aria-label={label}
      data-slot="drawer"
      initial={motionOk ? { x: '100%' } : { opacity: 0 }}
      animate={motionOk ? { x: 0 } : { opacity: 1 }}
      transition={motionOk ? springTransition(springs.panel) : quickFade}
      className="fixed top-12 right-0 bottom-0 z-40 flex w-[min(400px,100vw)] flex-col bg-surface shadow-float outline-none"
    >
      <header className="flex items-start gap-2 border-b border-line p-4">
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          {meta ? <p className="text-sm text-ink-3">{meta}</p> : null}
          {title ? <h2 className="type-section">{title}</h2> : null}
        </div>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="inline-flex size-8 items-center justify-center rounded-full text-ink-2 hover:bg-hover"
        >
          <X className="size-4" aria-hidden="true" />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">{children}</div>
      {actions ? <footer className="flex flex-wrap gap-2 border-t border-line p-4">{actions}</footer> : null}
    </motion.aside>
  );
}
