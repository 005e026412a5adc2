// Whether a key press belongs to an open menu, list box or dialog, so that a page's own shortcuts
// and Escape handling step aside for it.

const layerRoles = ['listbox', 'menu', 'dialog', 'alertdialog'];
const layerSelector = layerRoles.map((r) => `[role="${r}"]`).join(', ');

function laidOut(el: Element): boolean {
  return el instanceof HTMLElement ? el.getClientRects().length > 0 || el.offsetParent !== null : true;
}

export function isInsideOpenLayer(event: Pick<KeyboardEvent, 'target'>): boolean {
  const target = event.target;
  if (target instanceof Element && target.closest(layerSelector)) return true;
  if (typeof document === 'undefined') return false;
  for (const el of document.querySelectorAll(layerSelector))
    if (laidOut(el) && el.getAttribute('data-state') !== 'closed') return true;
  return false;
}

export function isAgentPanelOpen(): boolean {
  const panel = typeof document === 'undefined' ? null : document.getElementById('agent-panel');
  return !!panel && !panel.hasAttribute('inert') && !(panel as HTMLElement & { inert?: boolean }).inert;
}
