import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent } from 'react';
import { useLocation } from 'react-router';
import { animate, motion, useMotionValue } from 'motion/react';
import { Plus, X } from 'lucide-react';
import { invoke, isDesktopApp } from '../../bridge';
import { cn } from '../../ui/cn';
import { motionAllowed, springs, springTransition, velocityTracker } from '../../ui/motion';
import { TooltipWrap } from '../../ui/tooltip';
import { useFeatures } from '../features';
import { tabTitle } from './tabTitle';
import { useTabs } from './TabsProvider';
import type { Tab } from './tabsModel';

function tick() {
  if (isDesktopApp()) invoke('haptic', { pattern: 'alignment' }).catch(() => {});
}

const dragThreshold = 8;

function TabItem({
  tab,
  title,
  active,
  list,
}: {
  tab: Tab;
  title: string;
  active: boolean;
  list: () => HTMLElement | null;
}) {
  const tabs = useTabs();
  const offset = useMotionValue(0);
  const scale = useMotionValue(1);
  const drag = useRef<{
    startX: number;
    startLeft: number;
    dx: number;
    dragging: boolean;
    tracker: ReturnType<typeof velocityTracker>;
  } | null>(null);
  const dragged = useRef(false);
  const [lifted, setLifted] = useState(false);
  const node = useRef<HTMLDivElement>(null);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    if ((e.target as Element).closest('[data-tab-close]')) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const tracker = velocityTracker();
    tracker.add(e.clientX, e.timeStamp);
    offset.set(0);
    dragged.current = false;
    drag.current = {
      startX: e.clientX,
      startLeft: e.currentTarget.offsetLeft,
      dx: 0,
      dragging: false,
      tracker,
    };
  };

  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    const el = node.current;
    if (!d || !el) return;
    d.tracker.add(e.clientX, e.timeStamp);
    const dx = e.clientX - d.startX;
    if (!d.dragging) {
      if (Math.abs(dx) < dragThreshold) return;
      d.dragging = true;
      dragged.current = true;
      setLifted(true);
      if (motionAllowed()) animate(scale, 1.04, springTransition(springs.snappy));
    }
    d.dx = dx;
    offset.set(dx - (el.offsetLeft - d.startLeft));
    const parent = list();
    if (!parent) return;
    const items = [...parent.querySelectorAll<HTMLElement>(':scope > [data-tab-slot]')];
    const me = items.indexOf(el);
    if (me < 0) return;
    const centre = el.offsetLeft + offset.get() + el.offsetWidth / 2;
    const mid = (x: HTMLElement) => x.offsetLeft + x.offsetWidth / 2;
    let target = me;
    for (let i = me + 1; i < items.length; i++) if (centre > mid(items[i])) target = i;
    for (let i = me - 1; i >= 0; i--) if (centre < mid(items[i])) target = i;
    if (target !== me) {
      tabs.move(tab.id, target);
      tick();
    }
  };

  const onPointerEnd = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    drag.current = null;
    if (e.currentTarget.hasPointerCapture?.(e.pointerId)) e.currentTarget.releasePointerCapture(e.pointerId);
    if (!d?.dragging) {
      offset.set(0);
      return;
    }
    setLifted(false);
    if (motionAllowed()) {
      animate(offset, 0, springTransition(springs.drop, d.tracker.velocity()));
      animate(scale, 1, springTransition(springs.snappy));
    } else {
      offset.set(0);
      scale.set(1);
    }
  };

  // A reorder moves the element to its new place; the offset is recomputed so it stays under the pointer.
  useLayoutEffect(() => {
    const d = drag.current;
    const el = node.current;
    if (d?.dragging && el) offset.set(d.dx - (el.offsetLeft - d.startLeft));
  });

  return (
    <motion.div
      ref={node}
      role="presentation"
      data-tab-slot=""
      style={{ x: offset, scale, zIndex: lifted ? 1 : undefined }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
      onAuxClick={(e) => {
        if (e.button !== 1) return;
        e.preventDefault();
        tabs.close(tab.id);
      }}
      className={cn(
        'group/tab relative flex h-7 max-w-40 shrink-0 items-center rounded-md transition-colors',
        active ? 'bg-hover font-semibold text-ink' : 'font-normal text-ink-3 hover:text-ink-2',
      )}
    >
      <button
        type="button"
        role="tab"
        aria-selected={active}
        data-tab-id={tab.id}
        onClick={() => {
          if (dragged.current) return;
          tabs.select(tab.id);
        }}
        className="h-full min-w-0 flex-1 truncate rounded-md ps-2.5 pe-1 text-left text-sm outline-none focus-visible:outline-2 focus-visible:-outline-offset-2"
      >
        {title}
      </button>
      <button
        type="button"
        data-tab-close=""
        aria-label={`Close ${title}`}
        onClick={() => tabs.close(tab.id)}
        className={cn(
          'me-1 inline-flex size-4 shrink-0 items-center justify-center overflow-hidden rounded-xs text-ink-3 outline-none hover:bg-pressed hover:text-ink',
          'w-0 opacity-0 transition-[width,opacity] duration-150 group-hover/tab:w-4 group-hover/tab:opacity-100 group-focus-within/tab:w-4 group-focus-within/tab:opacity-100 focus-visible:w-4 focus-visible:opacity-100',
        )}
      >
        <X className="size-3.5" aria-hidden="true" />
      </button>
    </motion.div>
  );
}

/** The strip of open pages in the top bar. */
export function TabBar({ className }: { className?: string }) {
  const tabs = useTabs();
  const features = useFeatures();
  const { pathname, search } = useLocation();
  const here = pathname + search;
  const list = useRef<HTMLDivElement>(null);
  const latest = useRef({ tabs, here });
  latest.current = { tabs, here };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey) || e.altKey) return;
      const { tabs: t, here: at } = latest.current;
      if (e.key === 't' || e.key === 'T') {
        e.preventDefault();
        t.open(at);
        return;
      }
      if (/^[1-9]$/.test(e.key)) {
        const tab = t.tabs[Number(e.key) - 1];
        if (!tab) return;
        e.preventDefault();
        t.select(tab.id);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const many = tabs.tabs.length >= 2;
  return (
    <div data-slot="tab-bar" className={cn('flex min-w-0 items-center gap-1', className)}>
      <div
        ref={list}
        role="tablist"
        aria-label="Open pages"
        className="flex min-w-0 items-center gap-1 overflow-x-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
      >
        {many
          ? tabs.tabs.map((tab) => (
              <TabItem
                key={tab.id}
                tab={tab}
                title={tabTitle(tab.path, features)}
                active={tab.id === tabs.activeId}
                list={() => list.current}
              />
            ))
          : null}
      </div>
      <TooltipWrap tooltip={many ? 'New tab' : 'Open a second tab'}>
        <button
          type="button"
          aria-label="New tab"
          onClick={() => tabs.open(here)}
          className="inline-flex size-7 shrink-0 items-center justify-center rounded-md text-ink-3 outline-none hover:bg-hover hover:text-ink focus-visible:outline-2"
        >
          <Plus className="size-4" aria-hidden="true" />
        </button>
      </TooltipWrap>
    </div>
  );
}
