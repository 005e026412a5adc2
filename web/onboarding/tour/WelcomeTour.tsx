// The welcome tour's host: follows the store, moves between pages, finds each step's element and
// draws the dimmed window, the spotlight and the callout over the app.
import {
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
} from 'react';
import { createPortal } from 'react-dom';
import { useLocation, useNavigate } from 'react-router';
import { AnimatePresence, motion } from 'motion/react';
import { isDesktopApp } from '../../bridge';
import { useMotionAllowed } from '../../ui/media';
import { springs, springTransition } from '../../ui/motion';
import { AssistantOpenContext } from '../../shell/layout/assistantOpen';
import { paths } from '../../shell/paths';
import { useHasPage } from '../../shell/registry';
import { readLocal } from '../../lib/storage';
import { useNoAiMode } from '../../shell/noAi';
import { useStudyView } from '../../shell/studyView';
import { teachingWeekOf } from '../../study/terms/terms';
import { whenFirstRunChecked } from '../setupStore';
import { TourCallout } from './TourCallout';
import { calloutWidth, placeCallout, spotlightRect, type Box } from './tourLayout';
import { readTourSeen, shouldAutoStartTour, tourStore } from './tourStore';
import { stepRoute, stepsFor, studyContext } from './tourSteps';

type Phase = 'looking' | 'found' | 'none';

const lookFor = 1200;

/** The first selector, in order, that matches an element with a size; elements in document order. */
export function findTourTarget(selectors: readonly string[]): Element | null {
  for (const selector of selectors) {
    let found: NodeListOf<Element>;
    try {
      found = document.querySelectorAll(selector);
    } catch {
      continue;
    }
    for (const el of found) {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) return el;
    }
  }
  return null;
}

const moved = (a: Box, b: Box) =>
  Math.abs(a.top - b.top) >= 0.5 ||
  Math.abs(a.left - b.left) >= 0.5 ||
  Math.abs(a.width - b.width) >= 0.5 ||
  Math.abs(a.height - b.height) >= 0.5;

/** The path the window shows now; the fragment is read directly, since it changes before the router hears. */
function pathNow(routerPath: string): string {
  const hash = window.location.hash;
  if (!hash.startsWith('#/')) return routerPath;
  return hash.slice(1).split('?')[0];
}

/** The unit code kept as the last one studied, as plain text or as JSON. */
function lastStudiedUnit(): string | null {
  const raw = readLocal('lumora-study-last');
  if (!raw) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (typeof value === 'string') return value;
    if (value && typeof value === 'object') {
      const unit = (value as Record<string, unknown>).unit ?? (value as Record<string, unknown>).code;
      return typeof unit === 'string' ? unit : null;
    }
    return null;
  } catch {
    return raw.trim() || null;
  }
}

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

export function WelcomeTour() {
  const state = useSyncExternalStore(tourStore.subscribe, tourStore.get, tourStore.get);
  const location = useLocation();
  const navigate = useNavigate();
  const hasPage = useHasPage();
  const noAi = useNoAiMode();
  const study = useStudyView();
  const panel = useContext(AssistantOpenContext);
  const motionOk = useMotionAllowed();
  const win = useWindowSize();
  const [dropped, setDropped] = useState<ReadonlySet<string>>(() => new Set());
  const [seen, setSeen] = useState<{ id: string; phase: Phase; rect: Box | null } | null>(null);
  const [height, setHeight] = useState(240);
  const direction = useRef<'forward' | 'back'>('forward');
  const openedPanel = useRef(false);
  const callout = useRef<HTMLDivElement | null>(null);
  const routerPath = useRef(location.pathname);
  routerPath.current = location.pathname;

  // Evaluated once, after the first-run check has had its say: setup may take the window first.
  // A host first shown on the start page counts as shown on Today, where the app itself sends it.
  useEffect(() => {
    const startedOn = routerPath.current;
    let live = true;
    void whenFirstRunChecked().then(() => {
      if (!live || (startedOn !== paths.today() && startedOn !== '/')) return;
      const here = pathNow(routerPath.current);
      if (shouldAutoStartTour(readTourSeen(), here, paths.today(), isDesktopApp(), tourStore.get().open))
        tourStore.start('update');
    });
    return () => {
      live = false;
    };
  }, []);

  const units = study.units.map((u) => u.code).join(',');
  const ctx = studyContext(lastStudiedUnit(), units ? units.split(',') : [], teachingWeekOf(new Date()));
  // A step on a page not built is left out from the start.
  const steps = stepsFor(noAi, dropped).filter((s) => {
    const to = stepRoute(s, ctx);
    return to === null || hasPage(to);
  });
  const index = steps.length ? Math.min(state.index, steps.length - 1) : 0;
  const step = state.open && steps.length ? steps[index] : null;
  const stepId = step?.id ?? null;

  const here = location.pathname + location.search;
  const hereRef = useRef(here);
  hereRef.current = here;

  // Entering a step: its page, and the assistant panel when the step needs it.
  useEffect(() => {
    if (!step) return;
    const to = stepRoute(step, ctx);
    if (to !== null && hereRef.current !== to) void navigate(to);
    if (!panel) return;
    if (step.panel && !panel.open) {
      panel.setOpen(true);
      openedPanel.current = true;
    } else if (!step.panel && openedPanel.current) {
      panel.close();
      openedPanel.current = false;
    }
    // Only a change of step enters it again.
  }, [stepId]);

  // Closing: forget the dropped steps and close a panel the tour opened.
  useEffect(() => {
    if (state.open) return;
    setDropped((d) => (d.size ? new Set() : d));
    setSeen(null);
    if (openedPanel.current) {
      openedPanel.current = false;
      panel?.close();
    }
  }, [state.open, panel]);

  const drop = useCallback((id: string, at: number) => {
    setDropped((d) => new Set(d).add(id));
    if (direction.current === 'back') tourStore.go(Math.max(0, at - 1));
  }, []);

  // Finding the target, every frame until the step changes, so the spotlight follows it.
  useLayoutEffect(() => {
    if (!step) return;
    const targets = step.target ?? [];
    if (targets.length === 0) {
      setSeen({ id: step.id, phase: 'none', rect: null });
      return;
    }
    setSeen({ id: step.id, phase: 'looking', rect: null });
    const began = performance.now();
    let handled = false;
    let scrolled = false;
    let last: Box | null = null;
    let phase: Phase = 'looking';
    let frame = 0;
    const show = (next: Phase, rect: Box | null) => {
      if (next === phase && rect === last) return;
      phase = next;
      last = rect;
      setSeen({ id: step.id, phase: next, rect });
    };
    const tick = () => {
      const el = findTourTarget(targets);
      if (el) {
        if (!scrolled) {
          scrolled = true;
          el.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
        }
        const r = el.getBoundingClientRect();
        const rect = { top: r.top, left: r.left, width: r.width, height: r.height };
        show('found', last && !moved(last, rect) ? last : rect);
      } else if (!handled && performance.now() - began > lookFor) {
        handled = true;
        if (step.optional) {
          drop(step.id, index);
          return;
        }
        show('none', null);
      } else if (handled) {
        show('none', null);
      }
      frame = requestAnimationFrame(tick);
    };
    tick();
    return () => cancelAnimationFrame(frame);
    // The search restarts only for another step.
  }, [stepId]);

  const count = steps.length;
  const next = useCallback(() => {
    direction.current = 'forward';
    if (index >= count - 1) tourStore.end('finished');
    else tourStore.go(index + 1);
  }, [index, count]);
  const back = useCallback(() => {
    direction.current = 'back';
    if (index > 0) tourStore.go(index - 1);
  }, [index]);
  const skip = useCallback(() => tourStore.end('skipped'), []);

  const current = step && seen?.id === step.id ? seen : null;
  const phase: Phase = current?.phase ?? (step?.target?.length ? 'looking' : 'none');
  const looking = phase === 'looking';

  useEffect(() => {
    if (!state.open) return;
    const onKey = (e: KeyboardEvent) => {
      const handle = (run?: () => void) => {
        e.preventDefault();
        e.stopPropagation();
        run?.();
      };
      const inCallout = !!callout.current && callout.current.contains(document.activeElement);
      if (e.key === 'Escape') return handle(skip);
      // No card, no step to leave: keys pressed while a target is still sought would walk past
      // steps the student never saw.
      if (looking && ['ArrowRight', 'ArrowLeft', 'Enter'].includes(e.key)) return handle();
      if (e.key === 'ArrowRight' && !e.metaKey && !e.altKey) return handle(next);
      if (e.key === 'ArrowLeft' && !e.metaKey && !e.altKey) return handle(back);
      if (e.key === 'Enter' && !inCallout) return handle(next);
      if ((e.metaKey || e.ctrlKey) && !e.altKey) return handle();
      if (e.key === 'Tab' && callout.current) {
        const buttons = [...callout.current.querySelectorAll<HTMLButtonElement>('button:not([disabled])')];
        if (buttons.length === 0) return;
        const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
        const to = e.shiftKey
          ? at <= 0
            ? buttons.length - 1
            : at - 1
          : at < 0 || at === buttons.length - 1
            ? 0
            : at + 1;
        return handle(() => buttons[to].focus());
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [state.open, next, back, skip, looking]);

  const setCallout = useCallback((el: HTMLDivElement | null) => {
    callout.current = el;
  }, []);

  if (!step) return null;

  const spot = current?.rect ? spotlightRect(current.rect, win) : null;
  const width = calloutWidth(!!step.demo, win.width);
  const place = placeCallout(phase === 'found' ? spot : null, { width, height }, win);
  const ring = spot ?? { left: win.width / 2, top: win.height / 2, width: 0, height: 0 };
  const ringShown = !(phase === 'looking' && !spot);

  return createPortal(
    <div data-tour-overlay="" className="fixed inset-0 z-80">
      <div
        aria-hidden="true"
        className="absolute inset-0"
        onPointerDown={(e) => {
          e.preventDefault();
          e.stopPropagation();
        }}
      />
      <motion.div
        aria-hidden="true"
        data-slot="tour-spotlight"
        className="pointer-events-none absolute rounded-xl"
        style={{ boxShadow: '0 0 0 1.5px rgb(255 255 255 / 0.75), 0 0 0 200vmax var(--scrim)' }}
        initial={false}
        animate={{ ...ring, opacity: ringShown ? 1 : 0 }}
        transition={motionOk ? springTransition(springs.move) : { duration: 0 }}
      />
      <AnimatePresence mode="wait">
        {phase === 'looking' ? null : (
          <TourCallout
            key={step.id}
            step={step}
            position={Math.min(index + 1, count)}
            count={count}
            top={place.top}
            left={place.left}
            width={width}
            motionOk={motionOk}
            onHeight={setHeight}
            onNext={next}
            onBack={back}
            onSkip={skip}
            calloutRef={setCallout}
          />
        )}
      </AnimatePresence>
    </div>,
    document.body,
  );
}
