import { useEffect, type RefObject } from 'react';
import { cn } from '../../ui/cn';

export type MaterialKind = 'rail' | 'bar' | 'panel' | 'drawer' | 'sheet' | 'popover' | 'toast';

/** Blur radii in pixels; entering surfaces grow their blur up to these. */
export const materialBlur: Record<MaterialKind, number> = {
  rail: 30,
  bar: 20,
  panel: 40,
  drawer: 40,
  sheet: 40,
  popover: 20,
  toast: 16,
};

// Written out whole so the style sheet's generator finds each class.
const materialClass: Record<MaterialKind, string> = {
  rail: 'mat-rail',
  bar: 'mat-bar',
  panel: 'mat-panel',
  drawer: 'mat-drawer',
  sheet: 'mat-sheet',
  popover: 'mat-pop',
  toast: 'mat-toast',
};
const classOf = (kind: MaterialKind) => materialClass[kind];

/** The background token of a material, also the default tint of its scroll edge. */
export const materialBackground = (kind: MaterialKind) => `var(--${classOf(kind)}-bg)`;

/** The class and attribute that give a surface its material. */
export function materialProps(
  kind: MaterialKind,
  extra?: string,
): { className: string; 'data-material': MaterialKind } {
  return { className: cn(classOf(kind), extra), 'data-material': kind };
}

/** How long after the last scrolled frame the materials blur again. */
export const scrollSettleMs = 150;

/**
 * Marks `flagged` with `data-scrolling` while `scroller` scrolls: the materials stop blurring for
 * as long (surfaces.css), since every frame would blur again all that passes under them. Set on
 * the element itself, so a scrolled frame renders nothing.
 */
export function useScrollingFlag(
  scroller: RefObject<HTMLElement | null>,
  flagged: RefObject<HTMLElement | null>,
): void {
  useEffect(() => {
    const el = scroller.current;
    const target = flagged.current;
    if (!el || !target) return;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const onScroll = () => {
      if (!target.hasAttribute('data-scrolling')) target.setAttribute('data-scrolling', '');
      clearTimeout(settle);
      settle = setTimeout(() => target.removeAttribute('data-scrolling'), scrollSettleMs);
    };
    el.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      el.removeEventListener('scroll', onScroll);
      clearTimeout(settle);
      target.removeAttribute('data-scrolling');
    };
  }, [scroller, flagged]);
}
