// The board's pointer drag: when a press becomes a drag, how the page scrolls near the window's
// edges, and the motion of a lifted card.

/** A press becomes a drag after this much movement. */
export const dragStartPx = 5;
/** The band at the window's top and bottom edges where dragging scrolls the page. */
export const edgeBandPx = 60;
/** The fastest scroll, at the very edge. */
export const maxScrollPx = 18;

export const moveMs = 260;
export const liftMs = 160;
export const cardEasing = 'cubic-bezier(0.2, 0.8, 0.2, 1)';
export const liftedLook = 'scale(1.03) rotate(1.5deg)';

export function dragStarted(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= dragStartPx;
}

/** Pixels to scroll this frame for a pointer at `y` in a window `height` high (negative is up). */
export function edgeScroll(y: number, height: number): number {
  if (y < edgeBandPx) return -Math.round((maxScrollPx * (edgeBandPx - Math.max(0, y))) / edgeBandPx);
  const fromBottom = height - y;
  if (fromBottom < edgeBandPx)
    return Math.round((maxScrollPx * (edgeBandPx - Math.max(0, fromBottom))) / edgeBandPx);
  return 0;
}
