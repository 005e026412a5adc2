// Renders the app's routes in memory with a given feature list, and shows where the window is.
import { render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { wrapFeatureRoutes, type AreaDescriptor, type FeatureDescriptor } from '../shell/features';
import { createRegistry, RegistryContext } from '../shell/registry';
import { AppRoutes } from '../shell/routes';

function Where() {
  const { pathname, search } = useLocation();
  return <span data-testid="location">{pathname + search}</span>;
}

export function page(
  id: string,
  label: string,
  path: string,
  text = `${label} page`,
  extra: Partial<FeatureDescriptor> = {},
): FeatureDescriptor {
  return { id, label, group: 'plan', order: 1, path, routes: [{ path, element: <p>{text}</p> }], ...extra };
}

export function renderRoutes(at: string, features: readonly AreaDescriptor[]) {
  const registry = createRegistry(wrapFeatureRoutes(features));
  return render(
    <RegistryContext.Provider value={registry}>
      <MemoryRouter initialEntries={[at]}>
        <Where />
        <AppRoutes features={registry.pages} />
      </MemoryRouter>
    </RegistryContext.Provider>,
  );
}

export const location = () => document.querySelector('[data-testid="location"]')?.textContent;
