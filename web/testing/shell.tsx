// Renders the app's routes in memory with a given feature list, and shows where the window is.
import { render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { FeaturesContext, wrapFeatureRoutes, type FeatureDescriptor } from '../shell/features';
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

export function renderRoutes(at: string, features: readonly FeatureDescriptor[]) {
  const wrapped = wrapFeatureRoutes(features);
  return render(
    <FeaturesContext.Provider value={wrapped}>
      <MemoryRouter initialEntries={[at]}>
        <Where />
        <AppRoutes features={wrapped} />
      </MemoryRouter>
    </FeaturesContext.Provider>,
  );
}

export const location = () => document.querySelector('[data-testid="location"]')?.textContent;
