import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type KeyboardEvent,
  type PointerEvent,
} from 'react';
import { animate, useMotionValue, type MotionValue, type Transition } from 'motion/react';
import {
  anchoredOrigin,
  motionAllowed,
  nearestSnap,
  pressScale,
  projectMomentum,
  quickFade,
  rubberBand,
  springs,
  springTransition,
  stopAnimation,
  velocityTracker,
  type SpringPreset,
} from './motion';

export interface PressHandlers {
  onPointerDown(e: PointerEvent<Element>): void;
  onPointerUp(): void;
  onPointerCancel(): void;
  onLostPointerCapture(): void;
  onKeyDown(e: KeyboardEvent<Element>): void;
  onKeyUp(e: KeyboardEvent<Element>): void;
  onBlur(e: FocusEvent<Element>): void;
}

const isPressKey = (key: string) => key === 'Enter' || key === ' ';

/** The press state of a control: a scale that dips while pressed, the flag, and the handlers. */
export function usePressScale({
  scale = pressScale,
  disabled = false,
}: { scale?: number; disabled?: boolean } = {}): {
  scale: MotionValue<number>;
  pressed: boolean;
  handlers: PressHandlers;
} {
  const value = useMotionValue(1);
  const [pressed, setPressed] = useState(false);
  const to = useCallback(
    (target: number) => {
      if (motionAllowed()) animate(value, target, springTransition(springs.snappy));
      else value.set(1);
    },
    [value],
  );
  const press = useCallback(() => {
    if (disabled) return;
    setPressed(true);
    to(scale);
  }, [disabled, scale, to]);
  const release = useCallback(() => {
    setPressed(false);
    to(1);
  }, [to]);
  useEffect(() => {
    if (disabled) release();
  }, [disabled, release]);
  return {
    scale: value,
    pressed,
    handlers: {
      onPointerDown(e) {
        if (e.button !== 0 || disabled) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        press();
      },
      onPointerUp: release,
      onPointerCancel: release,
      onLostPointerCapture: release,
      onKeyDown(e) {
        if (isPressKey(e.key) && !e.repeat) press();
      },
      onKeyUp(e) {
        if (isPressKey(e.key)) release();
      },
      onBlur: release,
    },
  };
}

function settle(value: MotionValue<number>, target: number, transition: Transition, done?: () => void) {
  if (!motionAllowed()) {
    value.set(target);
    done?.();
    return { stop() {} };
  }
  const controls = animate(value, target, transition);
  if (done) controls.then(done, () => {});
  return controls;
}

/** A value that springs to 1 while the flag is on and to 0 while it is off. */
export function useSpringFlag(flag: boolean, transition: Transition): MotionValue<number> {
  const value = useMotionValue(flag ? 1 : 0);
  useEffect(() => {
    const c = settle(value, flag ? 1 : 0, transition);
    return () => c.stop();
  }, [flag, value]);
  return value;
}

/** Like `useSpringFlag`, with `mounted` kept true until the exit animation has finished. */
export function usePresenceSpring(
  flag: boolean,
  transition: Transition,
): { value: MotionValue<number>; mounted: boolean } {
  const value = useMotionValue(flag ? 1 : 0);
  const [mounted, setMounted] = useState(flag);
  useEffect(() => {
    let live = true;
    if (flag) setMounted(true);
    const c = settle(value, flag ? 1 : 0, transition, () => {
      if (live && !flag) setMounted(false);
    });
    return () => {
      live = false;
      c.stop();
    };
  }, [flag, value]);
  return { value, mounted: mounted || flag };
}

export interface DrawerDragOptions {
  /** 0 closed, 1 open. */
  progress: MotionValue<number>;
  /** Pixels between closed and open. */
  extent: number;
  axis?: 'x' | 'y';
  sign?: 1 | -1;
  onClose?: () => void;
  release?: SpringPreset;
  disabled?: boolean;
}

const NOT_A_HANDLE = 'a, button, input, textarea, select, [role="button"]';

/** Drag a drawer open or shut; on release it settles where the flick was heading. */
export function useDrawerDrag({
  progress,
  extent,
  axis = 'x',
  sign = 1,
  onClose,
  release = springs.drawer,
  disabled = false,
}: DrawerDragOptions): {
  onPointerDown(e: PointerEvent<Element>): void;
  onPointerMove(e: PointerEvent<Element>): void;
  onPointerUp(e: PointerEvent<Element>): void;
  onPointerCancel(e: PointerEvent<Element>): void;
  style: CSSProperties;
} {
  const drag = useRef<{ origin: number; start: number; tracker: ReturnType<typeof velocityTracker> } | null>(
    null,
  );
  const coord = (e: PointerEvent<Element>) => (axis === 'x' ? e.clientX : e.clientY);
  const end = (e: PointerEvent<Element>) => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    if (e.currentTarget.hasPointerCapture?.(e.pointerId)) e.currentTarget.releasePointerCapture(e.pointerId);
    const velocity = d.tracker.velocity();
    const target = nearestSnap(projectMomentum(progress.get(), velocity), [0, 1]);
    const transition = motionAllowed() ? springTransition(release, velocity) : quickFade;
    animate(progress, target, transition).then(
      () => {
        if (target === 0) onClose?.();
      },
      () => {},
    );
  };
  return {
    onPointerDown(e) {
      if (disabled || e.button !== 0 || extent <= 0) return;
      if (e.target instanceof Element && e.target.closest(NOT_A_HANDLE)) return;
      stopAnimation(progress);
      const tracker = velocityTracker();
      tracker.add(progress.get(), e.timeStamp);
      drag.current = { origin: coord(e), start: progress.get(), tracker };
      e.currentTarget.setPointerCapture?.(e.pointerId);
    },
    onPointerMove(e) {
      const d = drag.current;
      if (!d) return;
      const p = rubberBand(d.start + ((coord(e) - d.origin) * sign) / extent, 0, 1);
      progress.set(p);
      d.tracker.add(p, e.timeStamp);
    },
    onPointerUp: end,
    onPointerCancel: end,
    style: { touchAction: axis === 'x' ? 'pan-y' : 'pan-x' },
  };
}

/** The transform origin that lets a surface grow out of its anchor, kept up to date while open. */
export function useAnchoredPosition<T extends HTMLElement>(
  open: boolean,
  anchor: HTMLElement | null,
): { ref: (node: T | null) => void; origin: string | undefined } {
  const [node, setNode] = useState<T | null>(null);
  const [origin, setOrigin] = useState<string>();
  useLayoutEffect(() => {
    if (!open || !anchor || !node) return;
    const measure = () =>
      setOrigin(anchoredOrigin(anchor.getBoundingClientRect(), node.getBoundingClientRect()));
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [open, anchor, node]);
  return { ref: setNode, origin };
}
