// Long lists draw only the rows in and near the view of their scroller (the page's column, or the
// window), so their first screen costs the same at any length. Rows may differ in height: each
// drawn row is measured, and spacers above and below stand in for the rest.
import { useLayoutEffect, useState, type RefObject } from 'react';
import { useVirtualizer, useWindowVirtualizer, type VirtualItem } from '@tanstack/react-virtual';

/** From this many rows a list draws only those in and near the view. */
export const windowedFrom = 100;

/** The nearest ancestor that scrolls vertically, or null when the window does. */
function scrollerOf(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === 'auto' || overflowY === 'scroll') return p;
  }
  return null;
}

interface Place {
  scroller: HTMLElement | null;
  rect: { width: number; height: number };
}

export interface WindowedList {
  windowed: boolean;
  items: VirtualItem[];
  /** Heights of the spacers that stand for the rows above and below those drawn. */
  before: number;
  after: number;
  /** Give each drawn row this ref with `data-index` so rows of any height are measured. */
  measure: (el: Element | null) => void;
  scrollToIndex: (index: number) => void;
}

export function useWindowedList(
  body: RefObject<HTMLElement | null>,
  { count, estimateSize, overscan = 8 }: { count: number; estimateSize: number; overscan?: number },
): WindowedList {
  const windowed = count >= windowedFrom;
  const [top, setTop] = useState(0);
  // The element that scrolls the rows (null for the window), looked up once the list is in the
  // page: reading each parent's style after every render would recalculate the page's styles.
  // Until then no row is drawn, so the rows are made once, for the view they start in.
  const [place, setPlace] = useState<Place | null>(null);

  // Where the rows start in their scroller. Measured after every render, since anything above may
  // move them; an unchanged value renders nothing.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const el = body.current;
    if (!el || !windowed) return;
    const found = place ? place.scroller : scrollerOf(el);
    const next = Math.round(
      found
        ? el.getBoundingClientRect().top - found.getBoundingClientRect().top + found.scrollTop
        : el.getBoundingClientRect().top + window.scrollY,
    );
    setTop((held) => (held === next ? held : next));
    if (!place)
      setPlace({
        scroller: found,
        rect: found
          ? { width: found.clientWidth, height: found.clientHeight }
          : { width: window.innerWidth, height: window.innerHeight },
      });
  });

  const scroller = place?.scroller ?? null;
  const options = {
    count,
    estimateSize: () => estimateSize,
    overscan,
    scrollMargin: top,
    // The scroller's size and place as found, so the first rows drawn are those in its view.
    initialRect: place?.rect,
    initialOffset: place ? () => (scroller ? scroller.scrollTop : window.scrollY) : undefined,
    // A row not laid out yet (or hidden) keeps its estimate rather than counting as empty.
    measureElement: (el: Element) => el.getBoundingClientRect().height || estimateSize,
  };
  const inWindow = useWindowVirtualizer({ ...options, enabled: windowed && !!place && !scroller });
  const inPane = useVirtualizer({
    ...options,
    getScrollElement: () => scroller,
    enabled: windowed && !!scroller,
  });
  const virtual = scroller ? inPane : inWindow;
  const items = windowed && place ? virtual.getVirtualItems() : [];
  return {
    windowed,
    items,
    before: items.length ? items[0].start - top : 0,
    after: items.length ? virtual.getTotalSize() - (items[items.length - 1].end - top) : 0,
    measure: virtual.measureElement,
    scrollToIndex: (index) => virtual.scrollToIndex(index, { align: 'auto' }),
  };
}
