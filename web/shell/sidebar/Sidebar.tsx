// The sidebar's two containers: a rail on wide windows (pinned open, or opened by hover and focus)
// and a drawer on narrow ones. Both hold the same content.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type ReactNode,
} from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { animate as animateValue, motion, useMotionValue, useTransform } from 'motion/react';
import { Menu, X } from 'lucide-react';
import { cn } from '../../ui/cn';
import { useMotionAllowed, useReducedTransparency } from '../../ui/media';
import { blurPx, enterScale, instantTransition, quickFade, springs, springTransition } from '../../ui/motion';
import { useDrawerDrag } from '../../ui/motionHooks';
import { readLocal, writeLocal } from '../../lib/storage';
import { materialProps } from '../layout/materials';
import { Scrim } from '../layout/Scrim';
import { ScrollEdge, useScrollEdge } from '../layout/ScrollEdge';
import { WindowDragRegion } from '../layout/WindowDrag';

export interface SidebarValue {
  /** The rail is wide: pinned, or opened by hover or focus. */
  open: boolean;
  setOpen: (open: boolean) => void;
  pinned: boolean;
  togglePinned: () => void;
  animate: boolean;
  drawer: boolean;
  /** Closes the drawer; nothing in the rail. */
  close: () => void;
}

export const SidebarContext = createContext<SidebarValue | null>(null);

export function useSidebar(): SidebarValue {
  const value = useContext(SidebarContext);
  if (!value) throw new Error('useSidebar must be used inside <Sidebar>');
  return value;
}

/** The sidebar's scroll container, for measuring what fits; null where it is not known. */
export const SidebarScrollerContext = createContext<HTMLElement | null>(null);

export const pinnedKey = 'lumora-sidebar-collapsed';

export function readPinned(): boolean {
  return readLocal(pinnedKey) !== '1';
}

/** Provides the sidebar's state; without `defaultPinned` the pinned choice is read and stored. */
export function Sidebar({ children, defaultPinned }: { children: ReactNode; defaultPinned?: boolean }) {
  const stored = defaultPinned === undefined;
  const [pinned, setPinned] = useState(() => defaultPinned ?? readPinned());
  const [hoverOpen, setHoverOpen] = useState(false);
  const animate = useMotionAllowed();
  const togglePinned = useCallback(() => {
    const next = !pinned;
    setPinned(next);
    setHoverOpen(false);
    if (stored) writeLocal(pinnedKey, next ? '0' : '1');
  }, [pinned, stored]);
  const value = useMemo<SidebarValue>(
    () => ({
      open: pinned || hoverOpen,
      setOpen: setHoverOpen,
      pinned,
      togglePinned,
      animate,
      drawer: false,
      close: () => {},
    }),
    [pinned, hoverOpen, togglePinned, animate],
  );
  return <SidebarContext.Provider value={value}>{children}</SidebarContext.Provider>;
}

export const railWidth = { open: 220, closed: 64 } as const;

export function SidebarRail({ children, foot }: { children: ReactNode; foot?: ReactNode }) {
  const { open, setOpen, pinned, animate } = useSidebar();
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [sentinel, pastBottom] = useScrollEdge({ root: scroller, side: 'bottom' });
  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = undefined;
  };
  const later = (next: boolean, ms: number) => {
    clear();
    timer.current = setTimeout(() => setOpen(next), ms);
  };
  useEffect(() => clear, []);
  useEffect(() => {
    if (pinned) clear();
  }, [pinned]);
  const floating = open && !pinned;
  return (
    <motion.aside
      data-slot="sidebar-rail"
      data-open={open ? '' : undefined}
      data-pinned={pinned ? '' : undefined}
      initial={false}
      animate={{ width: open ? railWidth.open : railWidth.closed }}
      transition={animate ? springTransition(springs.move) : instantTransition}
      onPointerEnter={() => !pinned && later(true, 220)}
      onPointerLeave={() => !pinned && later(false, 150)}
      onFocus={() => {
        if (pinned) return;
        clear();
        setOpen(true);
      }}
      onBlur={(e: FocusEvent<HTMLElement>) => {
        if (pinned || e.currentTarget.contains(e.relatedTarget as Node | null)) return;
        clear();
        setOpen(false);
      }}
      {...materialProps(
        'rail',
        cn(
          'sticky top-0 z-30 hidden h-screen flex-col overflow-hidden md:flex',
          floating ? 'shadow-float' : 'border-r border-line',
        ),
      )}
    >
      <div className="relative h-(--titlebar-h) shrink-0">
        <WindowDragRegion />
      </div>
      <div
        ref={setScroller}
        data-sidebar-scroller=""
        className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto"
      >
        <SidebarScrollerContext.Provider value={scroller}>{children}</SidebarScrollerContext.Provider>
        <div ref={sentinel} aria-hidden="true" className="h-px" />
      </div>
      <div className="relative shrink-0">
        <ScrollEdge side="bottom" surface="rail" active={pastBottom} />
        {foot}
      </div>
    </motion.aside>
  );
}

/** The narrow window's navigation: a button in the top bar and a modal drawer from the left. */
export function SidebarDrawer({ children, foot }: { children: ReactNode; foot?: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [mounted, setMounted] = useState(false);
  const motionOk = useMotionAllowed();
  const flat = useReducedTransparency();
  const progress = useMotionValue(0);
  const [panel, setPanel] = useState<HTMLDivElement | null>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const width = panel?.offsetWidth || 300;

  useEffect(() => {
    if (open) setMounted(true);
    const controls = animateValue(
      progress,
      open ? 1 : 0,
      motionOk ? springTransition(springs.panel) : quickFade,
    );
    let live = true;
    controls.then(
      () => live && !open && setMounted(false),
      () => {},
    );
    return () => {
      live = false;
      controls.stop();
    };
  }, [open, motionOk, progress]);

  const close = useCallback(() => setOpen(false), []);
  const drag = useDrawerDrag({ progress, extent: width, axis: 'x', onClose: close, disabled: !motionOk });
  const x = useTransform(progress, (p) => (motionOk ? `${(p - 1) * 100}%` : '0%'));
  const scale = useTransform(progress, (p) => (motionOk ? enterScale(p) : 1));
  const opacity = useTransform(progress, (p) => (motionOk ? 1 : p));
  const blur = useTransform(progress, (p) => blurPx(p, 40));
  const grows = motionOk && !flat;

  const value = useMemo<SidebarValue>(
    () => ({
      open: true,
      setOpen: () => {},
      pinned: true,
      togglePinned: () => {},
      animate: false,
      drawer: true,
      close,
    }),
    [close],
  );

  return (
    <Dialog.Root open={open || mounted} onOpenChange={(o) => setOpen(o)}>
      <Dialog.Trigger
        aria-label="Open navigation"
        aria-controls="sidebar-drawer"
        aria-expanded={open}
        className="inline-flex size-8 shrink-0 items-center justify-center rounded-full text-ink-2 hover:bg-hover hover:text-ink md:hidden"
      >
        <Menu className="size-[18px]" aria-hidden="true" />
      </Dialog.Trigger>
      <Dialog.Portal>
        <Dialog.Overlay asChild>
          <Scrim open={open} onClose={close} className="z-60" />
        </Dialog.Overlay>
        <Dialog.Content
          id="sidebar-drawer"
          aria-label="Navigation"
          aria-describedby={undefined}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            closeButton.current?.focus();
          }}
          asChild
        >
          <motion.div
            ref={setPanel}
            style={{
              x,
              scale,
              opacity,
              ...(grows ? { '--mat-drawer-blur': blur } : {}),
              transformOrigin: '0 50%',
              ...drag.style,
            }}
            onPointerDown={drag.onPointerDown}
            onPointerMove={drag.onPointerMove}
            onPointerUp={drag.onPointerUp}
            onPointerCancel={drag.onPointerCancel}
            {...materialProps(
              'drawer',
              'fixed inset-y-0 left-0 z-60 flex w-[300px] max-w-[85vw] flex-col pt-(--titlebar-h) shadow-panel outline-none',
            )}
          >
            <Dialog.Title className="sr-only">Navigation</Dialog.Title>
            <div className="flex justify-end px-3 pt-2">
              <Dialog.Close
                ref={closeButton}
                aria-label="Close navigation"
                className="inline-flex size-8 items-center justify-center rounded-full text-ink-2 hover:bg-hover hover:text-ink"
              >
                <X className="size-4" aria-hidden="true" />
              </Dialog.Close>
            </div>
            <SidebarContext.Provider value={value}>
              <div className="min-h-0 flex-1 overflow-y-auto">{children}</div>
              {foot}
            </SidebarContext.Provider>
          </motion.div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
