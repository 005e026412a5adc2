// Where the spotlight and the callout stand in the window.

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

export type CalloutSide = 'right' | 'left' | 'below' | 'above' | 'centre';

export interface CalloutPlace {
  top: number;
  left: number;
  side: CalloutSide;
}

const edge = 4;
const margin = 16;
const gap = 14;
// Room a side needs beyond the callout itself: the gap plus the margin.
const room = 30;

/** The target's box grown by the pad, kept 4 px inside the window. */
export function spotlightRect(rect: Box, win: Size, pad = 6): Box {
  const left = Math.max(edge, rect.left - pad);
  const top = Math.max(edge, rect.top - pad);
  const right = Math.min(win.width - edge, rect.left + rect.width + pad);
  const bottom = Math.min(win.height - edge, rect.top + rect.height + pad);
  return { left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

/** The first side of the spotlight with room for the callout, or the middle of the window. */
export function placeCallout(spot: Box | null, callout: Size, win: Size): CalloutPlace {
  const clampX = (x: number) =>
    Math.min(Math.max(margin, x), Math.max(margin, win.width - callout.width - margin));
  const clampY = (y: number) =>
    Math.min(Math.max(margin, y), Math.max(margin, win.height - callout.height - margin));
  const centre: CalloutPlace = {
    top: clampY((win.height - callout.height) / 2),
    left: clampX((win.width - callout.width) / 2),
    side: 'centre',
  };
  if (!spot) return centre;
  const right = spot.left + spot.width;
  const bottom = spot.top + spot.height;
  if (win.width - right - room >= callout.width)
    return { top: clampY(spot.top), left: right + gap, side: 'right' };
  if (spot.left - room >= callout.width)
    return { top: clampY(spot.top), left: spot.left - gap - callout.width, side: 'left' };
  if (win.height - bottom - room >= callout.height)
    return { top: bottom + gap, left: clampX(spot.left), side: 'below' };
  if (spot.top - room >= callout.height)
    return { top: spot.top - gap - callout.height, left: clampX(spot.left), side: 'above' };
  return centre;
}

/** The callout's width: wider for a step with a demo, never wider than the window less 32 px. */
export function calloutWidth(hasDemo: boolean, windowWidth: number): number {
  return Math.min(hasDemo ? 392 : 360, windowWidth - 2 * margin);
}
