import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import type { Surface } from './surface';

/** Mounts a companion surface on the page's root. The orb and the popover draw nothing yet. */
export function mount(surface: Surface): void {
  const root = document.getElementById('root');
  if (!root) throw new Error('The page has no #root element');
  createRoot(root).render(
    <StrictMode>
      <div data-slot="companion-surface" data-surface={surface} />
    </StrictMode>,
  );
}
