import type { ComponentType, ReactNode } from 'react';
import { HashRouter } from 'react-router';
import { ErrorBoundary } from '../shell/ErrorBoundary';
import { appFeatures } from './featureList';
import { AppRoutes, startOnToday } from '../shell/routes';
import { createRegistry, RegistryContext, startAreas, type Registry } from '../shell/registry';

/** The registry of the product, made once from the feature list. */
export const appRegistry: Registry = createRegistry(appFeatures);

/** Runs each area's start once, before the first render, then moves the start page to Today. */
export function startApp(registry: Registry = appRegistry): void {
  startAreas(registry);
  // Only now: the first-run check reads the start page the student opened.
  startOnToday();
}

/** Every area's provider around the children, the first area of the list outermost. */
export function AreaProviders({ registry, children }: { registry: Registry; children: ReactNode }) {
  return registry.areas.reduceRight<ReactNode>((inner, area) => {
    const Provider = area.Provider;
    return Provider ? <Provider key={area.id}>{inner}</Provider> : inner;
  }, children);
}

/** Components without output, each rendered once. */
export function Background({ components }: { components: readonly ComponentType[] }) {
  return components.map((C, i) => <C key={i} />);
}

/** The main window's whole tree over a registry. */
export function AppTree({ registry, children }: { registry: Registry; children: ReactNode }) {
  return (
    <RegistryContext.Provider value={registry}>
      <ErrorBoundary label="Lumora" className="m-8">
        <AreaProviders registry={registry}>
          <Background components={registry.areas.flatMap((a) => a.background ?? [])} />
          {children}
        </AreaProviders>
      </ErrorBoundary>
    </RegistryContext.Provider>
  );
}

export default function App() {
  return (
    <AppTree registry={appRegistry}>
      <HashRouter>
        <AppRoutes features={appRegistry.pages} />
      </HashRouter>
    </AppTree>
  );
}
