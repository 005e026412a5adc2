// Putting focus back after a menu or a run closes, unless the student already moved it somewhere.

const usable = (el: HTMLElement | null | undefined): el is HTMLElement =>
  !!el && el.isConnected && !(el as HTMLButtonElement).disabled && !el.closest('[inert]');

/** After two frames, focuses the first usable element unless focus already sits on a real control. */
export function restoreFocus(...elements: (HTMLElement | null | undefined)[]): void {
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      const active = document.activeElement as HTMLElement | null;
      if (active && active !== document.body && active.isConnected && !active.closest('[role=dialog]'))
        return;
      const el = elements.find(usable);
      if (!el) return;
      el.focus();
      if (el instanceof HTMLTextAreaElement) el.setSelectionRange(el.value.length, el.value.length);
    }),
  );
}
