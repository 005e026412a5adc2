// Resize and intersection observers that report only when a test tells them to.

type Box = { width: number; height: number };

export interface FakeObservers {
  /** Reports a new size for an element to every resize observer watching it. */
  resize(el: Element, size: Box): void;
  /** Reports whether an element intersects (and how much of it shows) to every observer watching it. */
  intersect(el: Element, isIntersecting: boolean, ratio?: number): void;
  /** Options each intersection observer was made with. */
  readonly intersectionOptions: (IntersectionObserverInit | undefined)[];
}

export function installObservers(): FakeObservers {
  const resizeObservers = new Set<{ cb: ResizeObserverCallback; els: Set<Element>; self: ResizeObserver }>();
  const intersectionObservers = new Set<{
    cb: IntersectionObserverCallback;
    els: Set<Element>;
    self: IntersectionObserver;
  }>();
  const intersectionOptions: (IntersectionObserverInit | undefined)[] = [];

  class FakeResizeObserver {
    private entry;
    constructor(cb: ResizeObserverCallback) {
      this.entry = { cb, els: new Set<Element>(), self: this as unknown as ResizeObserver };
      resizeObservers.add(this.entry);
    }
    observe(el: Element) {
      this.entry.els.add(el);
    }
    unobserve(el: Element) {
      this.entry.els.delete(el);
    }
    disconnect() {
      this.entry.els.clear();
      resizeObservers.delete(this.entry);
    }
  }

  class FakeIntersectionObserver {
    readonly root = null;
    readonly rootMargin = '';
    readonly thresholds: number[] = [];
    private entry;
    constructor(cb: IntersectionObserverCallback, options?: IntersectionObserverInit) {
      intersectionOptions.push(options);
      this.entry = { cb, els: new Set<Element>(), self: this as unknown as IntersectionObserver };
      intersectionObservers.add(this.entry);
    }
    observe(el: Element) {
      this.entry.els.add(el);
    }
    unobserve(el: Element) {
      this.entry.els.delete(el);
    }
    disconnect() {
      this.entry.els.clear();
      intersectionObservers.delete(this.entry);
    }
    takeRecords() {
      return [];
    }
  }

  window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
  window.IntersectionObserver = FakeIntersectionObserver as unknown as typeof IntersectionObserver;

  return {
    intersectionOptions,
    resize(el, { width, height }) {
      for (const o of resizeObservers) {
        if (!o.els.has(el)) continue;
        const rect = { x: 0, y: 0, top: 0, left: 0, width, height, right: width, bottom: height };
        o.cb([{ target: el, contentRect: rect } as unknown as ResizeObserverEntry], o.self);
      }
    },
    intersect(el, isIntersecting, ratio) {
      for (const o of intersectionObservers) {
        if (!o.els.has(el)) continue;
        o.cb(
          [
            {
              target: el,
              isIntersecting,
              intersectionRatio: ratio ?? (isIntersecting ? 1 : 0),
            } as IntersectionObserverEntry,
          ],
          o.self,
        );
      }
    },
  };
}
