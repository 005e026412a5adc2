import { Fragment, StrictMode, type ComponentType, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { ErrorBoundary } from '../shell/ErrorBoundary';
import { createRegistry, RegistryContext } from '../shell/registry';
import type { AreaDescriptor } from '../shell/features';
import { Orb } from './orb';
import { PopoverSurface } from './popover/surface';
import type { Surface } from './surface';

/**
 * Mounts a companion surface on the page's root; without a root there is nothing to draw on. The
 * theme provider and the areas a surface borrows (the hands-free conversation) are handed in by
 * the boot script, which may reach every area.
 */
export function mount(
  surface: Surface,
  doc: Document = document,
  Theme: ComponentType<{ children?: ReactNode }> = Fragment,
  areas: readonly AreaDescriptor[] = [],
): void {
  const root = doc.getElementById('root');
  if (!root) return;
  doc.documentElement.classList.add('vessa-window');
  doc.body.classList.add('vessa-window');
  createRoot(root).render(
    <StrictMode>
      <RegistryContext.Provider value={createRegistry(areas)}>
        <Theme>
          <ErrorBoundary label="Vessa">
            <div data-slot="companion-surface" data-surface={surface}>
              {surface === 'orb' ? <Orb /> : <PopoverSurface />}
            </div>
          </ErrorBoundary>
        </Theme>
      </RegistryContext.Provider>
    </StrictMode>,
  );
}
