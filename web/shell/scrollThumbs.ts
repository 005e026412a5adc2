// Overlay scroll thumbs: thin bars drawn over scrolling elements in place of the native scroll
// bars, shown while the user scrolls or points at an element's edge, draggable, and gone again
// shortly after.
import { dragPosition, intersect, THUMB, thumbGeometry, type AxisGeometry, type Box } from './scrollGeometry';

type Axis = 'y' | 'x';

interface Drag {
  axis: Axis;
  pointer: number;
  from: number;
}

interface Tracked {
  el: Element;
  canY: boolean;
  canX: boolean;
  clippers: Element[];
  clip: HTMLDivElement;
  thumbs: Record<Axis, HTMLDivElement>;
  geo: Record<Axis, AxisGeometry | null>;
  top: number;
  left: number;
  hover: Axis | null;
  drag: Drag | null;
  hideTimer?: number;
  removeTimer?: number;
}

const noop = () => {};

/** Installs the thumbs on a document and returns the function that removes them. */
export function installScrollThumbs(doc: Document = document): () => void {
  const win = doc.defaultView;
  const root = doc.documentElement;
  if (!win || root.hasAttribute('data-scroll-thumbs')) return noop;

  const tracked = new Map<Element, Tracked>();
  let lastInput = -Infinity;
  let pendingMove: PointerEvent | null = null;
  let frame = 0;
  let titlebar: number | undefined;

  const container = doc.createElement('div');
  container.className = 'scroll-thumbs';
  container.setAttribute('aria-hidden', 'true');
  doc.body.appendChild(container);
  root.setAttribute('data-scroll-thumbs', '');

  const pageScroller = () => doc.scrollingElement ?? root;
  const isPage = (el: Element) => el === pageScroller();

  function canScroll(el: Element, axis: Axis): boolean {
    if (isPage(el)) {
      const style = win!.getComputedStyle(doc.body);
      return (axis === 'y' ? style.overflowY : style.overflowX) !== 'hidden';
    }
    const style = win!.getComputedStyle(el);
    const o = axis === 'y' ? style.overflowY : style.overflowX;
    return o === 'auto' || o === 'scroll' || o === 'overlay';
  }

  const overflows = (el: Element, axis: Axis) =>
    axis === 'y' ? el.scrollHeight - el.clientHeight >= 1 : el.scrollWidth - el.clientWidth >= 1;

  const optedOut = (el: Element) => el.closest('[data-scroll-thumb="off"]') !== null;

  function boxOf(el: Element): Box {
    if (isPage(el)) return { left: 0, top: 0, right: win!.innerWidth, bottom: win!.innerHeight };
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }

  function clippersOf(el: Element): Element[] {
    const out: Element[] = [];
    for (let a = el.parentElement; a && a !== doc.body && a !== root; a = a.parentElement) {
      const s = win!.getComputedStyle(a);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') out.push(a);
    }
    return out;
  }

  function titlebarHeight(): number {
    if (titlebar === undefined) {
      const v = parseFloat(win!.getComputedStyle(root).getPropertyValue('--titlebar-h'));
      titlebar = Number.isFinite(v) ? v : 0;
    }
    return titlebar;
  }

  function makeThumb(t: () => Tracked | undefined, axis: Axis): HTMLDivElement {
    const thumb = doc.createElement('div');
    thumb.className = 'scroll-thumb';
    thumb.dataset.axis = axis;
    thumb.addEventListener('pointerenter', () => {
      const s = t();
      if (!s) return;
      s.hover = axis;
      thumb.setAttribute('data-hot', '');
      clearTimers(s);
      if (s.geo[axis]) thumb.setAttribute('data-on', '');
    });
    thumb.addEventListener('pointerleave', () => {
      const s = t();
      if (!s) return;
      s.hover = null;
      if (s.drag?.axis !== axis) thumb.removeAttribute('data-hot');
      scheduleHide(s);
    });
    thumb.addEventListener('pointerdown', (e) => {
      const s = t();
      if (!s || e.button !== 0) return;
      e.preventDefault();
      thumb.setPointerCapture?.(e.pointerId);
      s.drag = {
        axis,
        pointer: axis === 'y' ? e.clientY : e.clientX,
        from: axis === 'y' ? s.el.scrollTop : s.el.scrollLeft,
      };
      thumb.setAttribute('data-hot', '');
      root.setAttribute('data-scroll-dragging', '');
      clearTimers(s);
      show(s, [axis]);
    });
    thumb.addEventListener('pointermove', (e) => {
      const s = t();
      const g = s?.geo[axis];
      if (!s || s.drag?.axis !== axis || !g) return;
      const y = axis === 'y';
      const to = dragPosition({
        from: s.drag.from,
        delta: (y ? e.clientY : e.clientX) - s.drag.pointer,
        track: g.track,
        length: g.length,
        visible: y ? s.el.clientHeight : s.el.clientWidth,
        content: y ? s.el.scrollHeight : s.el.scrollWidth,
      });
      if (y) s.el.scrollTop = to;
      else s.el.scrollLeft = to;
    });
    const end = (e: PointerEvent) => {
      const s = t();
      if (!s || s.drag?.axis !== axis) return;
      if (thumb.hasPointerCapture?.(e.pointerId)) thumb.releasePointerCapture(e.pointerId);
      if (s.hover !== axis) thumb.removeAttribute('data-hot');
      s.drag = null;
      root.removeAttribute('data-scroll-dragging');
      scheduleHide(s);
    };
    thumb.addEventListener('pointerup', end);
    thumb.addEventListener('pointercancel', end);
    return thumb;
  }

  function track(el: Element): Tracked | undefined {
    const known = tracked.get(el);
    if (known) return known;
    if (optedOut(el)) return undefined;
    const canY = canScroll(el, 'y');
    const canX = canScroll(el, 'x');
    if (!canY && !canX) return undefined;
    const clip = doc.createElement('div');
    clip.className = 'scroll-thumbs-clip';
    let self: Tracked | undefined;
    const thumbs = { y: makeThumb(() => self, 'y'), x: makeThumb(() => self, 'x') };
    clip.append(thumbs.y, thumbs.x);
    container.appendChild(clip);
    self = {
      el,
      canY,
      canX,
      clippers: isPage(el) ? [] : clippersOf(el),
      clip,
      thumbs,
      geo: { y: null, x: null },
      top: el.scrollTop,
      left: el.scrollLeft,
      hover: null,
      drag: null,
    };
    tracked.set(el, self);
    return self;
  }

  function clearTimers(s: Tracked) {
    win!.clearTimeout(s.hideTimer);
    win!.clearTimeout(s.removeTimer);
    s.hideTimer = s.removeTimer = undefined;
  }

  function untrack(s: Tracked) {
    clearTimers(s);
    s.clip.remove();
    tracked.delete(s.el);
    if (s.drag) root.removeAttribute('data-scroll-dragging');
  }

  function place(node: HTMLElement, x: number, y: number, w: number, h: number) {
    node.style.transform = `translate(${x}px, ${y}px)`;
    node.style.width = `${w}px`;
    node.style.height = `${h}px`;
  }

  function layout(s: Tracked) {
    if (!s.el.isConnected) return untrack(s);
    const box = boxOf(s.el);
    const viewport = { left: 0, top: 0, right: win!.innerWidth, bottom: win!.innerHeight };
    let area = intersect(box, viewport);
    for (const c of s.clippers) area = area && intersect(area, boxOf(c));
    const width = box.right - box.left;
    const height = box.bottom - box.top;
    const showY = s.canY && overflows(s.el, 'y') && width >= THUMB.minCross;
    const showX = s.canX && overflows(s.el, 'x') && height >= THUMB.minCross;
    const gap = showY && showX ? THUMB.corner : 0;
    if (!area) {
      s.clip.hidden = true;
      s.geo.y = s.geo.x = null;
      return;
    }
    s.clip.hidden = false;
    place(s.clip, area.left, area.top, area.right - area.left, area.bottom - area.top);

    s.geo.y = null;
    if (showY) {
      const start = box.top + THUMB.inset + (isPage(s.el) ? titlebarHeight() : 0);
      const end = box.bottom - THUMB.inset - gap;
      s.geo.y = thumbGeometry(end - start, s.el.clientHeight, s.el.scrollHeight, s.el.scrollTop);
      const g = s.geo.y;
      if (g) {
        const x = box.right - THUMB.edge - THUMB.box;
        placeThumb(s.thumbs.y, g, x - area.left, start + g.offset - area.top, THUMB.box, g.length);
      }
    }
    s.geo.x = null;
    if (showX) {
      const start = box.left + THUMB.inset;
      const end = box.right - THUMB.inset - gap;
      s.geo.x = thumbGeometry(end - start, s.el.clientWidth, s.el.scrollWidth, s.el.scrollLeft);
      const g = s.geo.x;
      if (g) {
        const y = box.bottom - THUMB.edge - THUMB.box;
        placeThumb(s.thumbs.x, g, start + g.offset - area.left, y - area.top, g.length, THUMB.box);
      }
    }
    for (const axis of ['y', 'x'] as const) {
      if (s.geo[axis]) continue;
      s.thumbs[axis].hidden = true;
      s.thumbs[axis].removeAttribute('data-on');
    }
  }

  function placeThumb(thumb: HTMLDivElement, g: AxisGeometry, x: number, y: number, w: number, h: number) {
    thumb.hidden = false;
    place(thumb, x, y, w, h);
    thumb.style.setProperty('--track', `${g.track}px`);
    thumb.style.setProperty('--at', `${g.offset}px`);
  }

  function scheduleHide(s: Tracked) {
    win!.clearTimeout(s.hideTimer);
    s.hideTimer = undefined;
    if (s.hover || s.drag) return;
    s.hideTimer = win!.setTimeout(() => {
      s.thumbs.y.removeAttribute('data-on');
      s.thumbs.x.removeAttribute('data-on');
      s.removeTimer = win!.setTimeout(() => untrack(s), THUMB.removeDelayMs);
    }, THUMB.hideDelayMs);
  }

  function show(s: Tracked, axes: Axis[]) {
    win!.clearTimeout(s.removeTimer);
    s.removeTimer = undefined;
    layout(s);
    if (!tracked.has(s.el)) return;
    for (const axis of axes) if (s.geo[axis]) s.thumbs[axis].setAttribute('data-on', '');
    scheduleHide(s);
  }

  const onInput = () => {
    lastInput = win.performance.now();
  };

  const onScroll = (e: Event) => {
    const target = e.target;
    const el = target === doc ? pageScroller() : target instanceof win.Element ? target : null;
    if (!el || container.contains(el)) return;
    const known = tracked.get(el);
    const axes: Axis[] = [];
    if (!known || known.top !== el.scrollTop) axes.push('y');
    if (!known || known.left !== el.scrollLeft) axes.push('x');
    const programs = win.performance.now() - lastInput > THUMB.userWindowMs && !known?.drag;
    if (programs) {
      if (known) {
        known.top = el.scrollTop;
        known.left = el.scrollLeft;
        layout(known);
      }
      return;
    }
    const s = known ?? track(el);
    if (!s) return;
    s.top = el.scrollTop;
    s.left = el.scrollLeft;
    show(s, axes);
  };

  function edgeAxis(el: Element, x: number, y: number): Axis | null {
    const b = boxOf(el);
    const w = b.right - b.left;
    const h = b.bottom - b.top;
    if (
      overflows(el, 'y') &&
      x >= b.right - THUMB.zone &&
      x <= b.right &&
      y >= b.top &&
      y <= b.bottom &&
      w >= THUMB.minCross &&
      canScroll(el, 'y')
    )
      return 'y';
    if (
      overflows(el, 'x') &&
      y >= b.bottom - THUMB.zone &&
      y <= b.bottom &&
      x >= b.left &&
      x <= b.right &&
      h >= THUMB.minCross &&
      canScroll(el, 'x')
    )
      return 'x';
    return null;
  }

  function handleMove() {
    frame = 0;
    const e = pendingMove;
    pendingMove = null;
    if (!e) return;
    const target = e.target;
    if (!(target instanceof win!.Element) || container.contains(target)) return;
    for (const s of tracked.values()) if (s.drag) return;
    let hit: { el: Element; axis: Axis } | null = null;
    for (let el: Element | null = target; el && el !== doc.body && el !== root; el = el.parentElement) {
      const axis = edgeAxis(el, e.clientX, e.clientY);
      if (axis) {
        hit = { el, axis };
        break;
      }
    }
    if (!hit) {
      const page = pageScroller();
      const axis = edgeAxis(page, e.clientX, e.clientY);
      if (axis) hit = { el: page, axis };
    }
    if (!hit) return;
    const s = track(hit.el);
    if (s) show(s, [hit.axis]);
  }

  const onPointerMove = (e: PointerEvent) => {
    pendingMove = e;
    if (!frame) frame = win.requestAnimationFrame(handleMove);
  };

  const onResize = () => {
    titlebar = undefined;
    for (const s of [...tracked.values()]) layout(s);
  };

  const passiveCapture = { capture: true, passive: true } as const;
  const inputs = ['wheel', 'keydown', 'pointerdown', 'touchmove'] as const;
  for (const type of inputs) doc.addEventListener(type, onInput, passiveCapture);
  doc.addEventListener('scroll', onScroll, passiveCapture);
  doc.addEventListener('pointermove', onPointerMove, passiveCapture);
  win.addEventListener('resize', onResize, { passive: true });

  return () => {
    for (const type of inputs) doc.removeEventListener(type, onInput, passiveCapture);
    doc.removeEventListener('scroll', onScroll, passiveCapture);
    doc.removeEventListener('pointermove', onPointerMove, passiveCapture);
    win.removeEventListener('resize', onResize);
    if (frame) win.cancelAnimationFrame(frame);
    frame = 0;
    for (const s of [...tracked.values()]) untrack(s);
    container.remove();
    root.removeAttribute('data-scroll-thumbs');
    root.removeAttribute('data-scroll-dragging');
  };
}
