// Geometry of the overlay scroll thumbs: plain arithmetic on one axis at a time.

export const THUMB = {
  /** Thickness of the box that holds a thumb. */
  box: 14,
  /** Shortest thumb; a shorter track gets none. */
  minLength: 28,
  /** Shortest thumb while the content is pulled past its end. */
  minPulled: 12,
  /** Size an element needs across the axis to get a thumb. */
  minCross: 56,
  /** Track inset at both ends. */
  inset: 3,
  /** Distance of the box from the element's right or bottom edge. */
  edge: 1,
  /** Gap left at the corner when both thumbs show. */
  corner: 11,
  /** Edge zone that reveals a thumb under the pointer. */
  zone: 14,
  /** A scroll this soon after the user's input counts as the user's. */
  userWindowMs: 600,
  hideDelayMs: 1000,
  removeDelayMs: 360,
} as const;

export interface AxisGeometry {
  /** Track length in pixels. */
  track: number;
  /** Thumb length in pixels. */
  length: number;
  /** Thumb offset along the track in pixels. */
  offset: number;
}

/**
 * The thumb of one axis for a track of `track` pixels, a visible size, a content size and a scroll
 * position; null when there is nothing to scroll or no room for a thumb.
 */
export function thumbGeometry(
  track: number,
  visible: number,
  content: number,
  position: number,
): AxisGeometry | null {
  const max = content - visible;
  if (max < 1 || track < THUMB.minLength) return null;
  let length = Math.min(track, Math.max(THUMB.minLength, (track * visible) / content));
  const overshoot = position < 0 ? -position : position > max ? position - max : 0;
  if (overshoot > 0) length = Math.max(THUMB.minPulled, length - overshoot);
  const offset = position <= 0 ? 0 : position >= max ? track - length : ((track - length) * position) / max;
  return { track, length, offset };
}

export interface DragInput {
  /** Scroll position when the drag started. */
  from: number;
  /** Pointer movement along the axis since the drag started. */
  delta: number;
  track: number;
  length: number;
  visible: number;
  content: number;
}

/** The scroll position a thumb drag asks for, kept between 0 and the maximum. */
export function dragPosition({ from, delta, track, length, visible, content }: DragInput): number {
  const room = track - length;
  const max = content - visible;
  if (room <= 0 || max <= 0) return from;
  return Math.min(max, Math.max(0, from + (delta * max) / room));
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The overlap of two boxes, or null when they do not overlap. */
export function intersect(a: Box, b: Box): Box | null {
  const left = Math.max(a.left, b.left);
  const top = Math.max(a.top, b.top);
  const right = Math.min(a.right, b.right);
  const bottom = Math.min(a.bottom, b.bottom);
  return right > left && bottom > top ? { left, top, right, bottom } : null;
}
