import { useEffect, useState, type CSSProperties } from 'react';
import { materialBackground, type MaterialKind } from './materials';

export interface ScrollEdgeOptions {
  root?: Element | null;
  side?: 'top' | 'bottom';
  offset?: number;
}

/**
 * Whether content has scrolled past a bar: a sentinel is watched against the scroll container
 * shrunk by the offset on the bar's side, and `past` is true once it no longer intersects.
 */
export function useScrollEdge({ root = null, side = 'top', offset = 24 }: ScrollEdgeOptions = {}): [
  (el: Element | null) => void,
  boolean,
] {
  const [sentinel, setSentinel] = useState<Element | null>(null);
  const [past, setPast] = useState(false);
  useEffect(() => {
    if (!sentinel || typeof IntersectionObserver === 'undefined') return;
    const rootMargin = side === 'top' ? `-${offset}px 0px 0px 0px` : `0px 0px -${offset}px 0px`;
    const observer = new IntersectionObserver(
      (entries) => {
        const last = entries[entries.length - 1];
        if (last) setPast(!last.isIntersecting);
      },
      { root, rootMargin, threshold: 0 },
    );
    observer.observe(sentinel);
    return () => observer.disconnect();
  }, [sentinel, root, side, offset]);
  return [setSentinel, past];
}

export function ScrollEdge({
  side = 'top',
  surface = 'bar',
  tint,
  active,
}: {
  side?: 'top' | 'bottom';
  surface?: MaterialKind;
  tint?: string;
  active: boolean;
}) {
  return (
    <div
      aria-hidden="true"
      className="scroll-edge"
      data-side={side}
      data-active={active ? '' : undefined}
      style={{ '--edge-tint': tint ?? materialBackground(surface) } as CSSProperties}
    />
  );
}
