// The assistant side panel's width and tab keys as pure steps.
export const minPanelWidth = 340;
export const panelKeyStep = 24;

export function clampPanelWidth(width: number, maxWidth: number): number {
  return Math.round(Math.max(minPanelWidth, Math.min(Math.max(minPanelWidth, maxWidth), width)));
}

/** The width while the handle is dragged: the panel sits on the right, so dragging left widens it. */
export function dragWidth(startWidth: number, startX: number, x: number, maxWidth: number): number {
  return clampPanelWidth(startWidth + (startX - x), maxWidth);
}

/** The width after a key on the handle, or null for a key that does not resize. */
export function keyWidth(width: number, key: string, maxWidth: number): number | null {
  if (key === 'ArrowLeft') return clampPanelWidth(width + panelKeyStep, maxWidth);
  if (key === 'ArrowRight') return clampPanelWidth(width - panelKeyStep, maxWidth);
  return null;
}

/** The tab a key moves to: Left and Right wrap, Home and End jump to the ends; null otherwise. */
export function tabAfterKey(index: number, count: number, key: string): number | null {
  if (count === 0) return null;
  if (key === 'ArrowRight') return (index + 1) % count;
  if (key === 'ArrowLeft') return (index - 1 + count) % count;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return null;
}
