// The feature registry: every page of the main window is one descriptor, and the router, the
// sidebar badges, the tab titles, the search palette and the Today page all read the same list.
import { createContext, useContext, type ComponentType, type ReactNode } from 'react';
import { ErrorBoundary } from './ErrorBoundary';

export type FeatureGroup = 'plan' | 'study' | 'account';

export interface FeatureRoute {
  path: string;
  element: ReactNode;
}

export interface Glance {
  order: number;
  label: string;
  value: ReactNode;
  sub?: ReactNode;
  to?: string;
}

export interface TodoItem {
  order: number;
  [key: string]: unknown;
}

export interface FeatureDescriptor {
  id: string;
  label: string;
  icon?: ComponentType<{ className?: string }>;
  group: FeatureGroup;
  order: number;
  path: string;
  routes: readonly FeatureRoute[];
  hidden?: boolean;
  fullscreen?: boolean;
  activeFor?: readonly string[];
  useBadge?: () => number | null;
  useGlance?: () => readonly Glance[];
  useTodos?: () => readonly TodoItem[];
  todayCard?: { order: number; Component: ComponentType };
  TodayHero?: ComponentType;
}

type AnyComponent = ComponentType<Record<string, unknown>>;

/** The component inside an error boundary with the label, all properties passed through. */
export function guardComponent<P extends object>(
  Component: ComponentType<P>,
  label: string,
): ComponentType<P> {
  function Guarded(props: P) {
    return (
      <ErrorBoundary label={label}>
        <Component {...props} />
      </ErrorBoundary>
    );
  }
  Guarded.displayName = `Guarded(${Component.displayName || Component.name || label})`;
  return Guarded;
}

/** Copies of the descriptors whose pages, hero and card each sit in a boundary of their own. */
export function wrapFeatureRoutes(features: readonly FeatureDescriptor[]): FeatureDescriptor[] {
  return features.map((f) => ({
    ...f,
    routes: f.routes.map((r) => ({
      path: r.path,
      element: (
        <ErrorBoundary key={`page:${f.id}:${r.path}`} label={f.label}>
          {r.element}
        </ErrorBoundary>
      ),
    })),
    ...(f.TodayHero ? { TodayHero: guardComponent(f.TodayHero as AnyComponent, f.label) } : {}),
    ...(f.todayCard
      ? {
          todayCard: {
            order: f.todayCard.order,
            Component: guardComponent(f.todayCard.Component as AnyComponent, f.label),
          },
        }
      : {}),
  }));
}

export const FeaturesContext = createContext<readonly FeatureDescriptor[]>([]);

export function useFeatures(): readonly FeatureDescriptor[] {
  return useContext(FeaturesContext);
}

/** The registered feature whose canonical path is the given one. */
export function featureAt(
  features: readonly FeatureDescriptor[],
  path: string,
): FeatureDescriptor | undefined {
  return features.find((f) => f.path === path);
}
