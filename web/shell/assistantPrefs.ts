// What the assistant's page remembers of its layout: whether its rail is open and the width of
// its document panel.
import { readLocal, writeLocal } from '../lib/storage';

export const railOpenKey = 'lumora-vessa-rail';
export const panelWidthKey = 'lumora-vessa-panel-width';
export const noAiHiddenText = 'No-AI mode is on, so Vessa is hidden.';

export function readRailOpen(): boolean {
  return readLocal(railOpenKey) !== 'closed';
}

export function saveRailOpen(open: boolean): void {
  writeLocal(railOpenKey, open ? 'open' : 'closed');
}

/** The stored width when it is at least 340 CSS pixels, else 460. */
export function readPanelWidth(): number {
  const text = readLocal(panelWidthKey);
  const width = text === null || text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(width) && width >= 340 ? width : 460;
}

export function savePanelWidth(width: number): void {
  writeLocal(panelWidthKey, String(Math.round(width)));
}
